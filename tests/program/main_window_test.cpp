// SPDX-License-Identifier: Apache-2.0
#include "program/main_window.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <memory>

#include "app/state.h"
#include "gui/banner.h"
#include "gui/colours.h"
#include "gui/dialog_parent.h"
#include "gui/failure_box.h"
#include "gui/information.h"
#include "startup/window_position.h"
#include "stream/page2.h"
#include "tests/support/console_recorder.h"
#include "tests/support/message_box_catcher.h"
#include "timeline/page3.h"

namespace pelloran {
namespace {

const QString squareBanner = QStringLiteral(PELLORAN_TEST_DATA "/banner_square.jpg");

TEST(Banner, SquarePictureIsStretchedTo700x111) {
    // Quadrants red, green / blue, white: a stretch keeps each in its own corner.
    const QImage image = gui::loadBannerImage(squareBanner);
    ASSERT_EQ(image.size(), QSize(700, 111));
    const auto near = [](QColor c, int r, int g, int b) {
        return std::abs(c.red() - r) < 40 && std::abs(c.green() - g) < 40 &&
               std::abs(c.blue() - b) < 40;
    };
    EXPECT_TRUE(near(image.pixelColor(20, 10), 255, 0, 0));
    EXPECT_TRUE(near(image.pixelColor(680, 10), 0, 255, 0));
    EXPECT_TRUE(near(image.pixelColor(20, 100), 0, 0, 255));
    EXPECT_TRUE(near(image.pixelColor(680, 100), 255, 255, 255));
}

TEST(Banner, MissingOrUndecodablePictureFailsNamingTheFile) {
    for (const QString& path : {QStringLiteral(PELLORAN_TEST_DATA "/banner_not_a_picture.jpg"),
                                QStringLiteral(PELLORAN_TEST_DATA "/no_such_banner.jpg")}) {
        try {
            (void)gui::loadBannerImage(path);
            ADD_FAILURE() << "loaded " << path.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos)
                << e.what();
        }
    }
    EXPECT_THROW(MainWindow(QStringLiteral(PELLORAN_TEST_DATA "/banner_not_a_picture.jpg")),
                 std::runtime_error);
    EXPECT_EQ(gui::dialogParent(), nullptr);  // no window is left to show boxes over
}

struct RefusedBanner {
    const char* name;
    QString path;
    const char* reason;  // part of the report besides the file's name
};

void PrintTo(const RefusedBanner& row, std::ostream* os) {
    *os << row.name;
}

class BannerRefused : public testing::TestWithParam<RefusedBanner> {};

// Each fails at once, before any pixel is decoded, naming the file and why.
TEST_P(BannerRefused, FailsNamingTheFileAndWhy) {
    const RefusedBanner& row = GetParam();
    try {
        (void)gui::loadBannerImage(row.path);
        ADD_FAILURE() << "loaded " << row.path.toStdString();
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("\"" + row.path.toStdString() + "\""), std::string::npos) << what;
        EXPECT_NE(what.find(row.reason), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BannerRefused,
    testing::Values(
        RefusedBanner{"HeaderClaims30000x30000", PELLORAN_TEST_DATA "/banner_30000x30000.jpg",
                      "30000 x 30000 pixels"},
        RefusedBanner{"PngUnderAJpegName", PELLORAN_TEST_DATA "/banner_png_named_jpg.jpg",
                      "Not a JPEG file"},
        RefusedBanner{"Empty", PELLORAN_TEST_DATA "/banner_empty.jpg", "the file is empty"},
        RefusedBanner{"ADirectory", PELLORAN_TEST_DATA, "Is a directory"}),
    [](const testing::TestParamInfo<RefusedBanner>& p) { return std::string(p.param.name); });

// Half of the file is there: the banner is made of what decodes, and standard error says so.
TEST(Banner, ACutShortPictureLoadsWithAWarning) {
    const QString path = QStringLiteral(PELLORAN_TEST_DATA "/banner_truncated.jpg");
    test::ConsoleRecorder console;
    const QImage image = gui::loadBannerImage(path);
    EXPECT_EQ(image.size(), QSize(700, 111));
    ASSERT_EQ(console.err().size(), 1u);
    const std::string line = console.err()[0];
    EXPECT_EQ(line.rfind("Pelloran warning: ", 0), 0u) << line;
    EXPECT_NE(line.find("\"" + path.toStdString() + "\" is cut short"), std::string::npos) << line;
    EXPECT_TRUE(console.out().empty());
}

class MainWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>(squareBanner);
        // Markers on each page, so that a grab tells which page (if any) can be seen.
        marker2 = new QFrame(window->mainView()->page2());
        marker3 = new QFrame(window->mainView()->page3());
        for (auto [marker, colour] :
             {std::pair{marker2, QColor(255, 0, 0)}, std::pair{marker3, QColor(0, 0, 255)}}) {
            marker->setGeometry(20, 20, 40, 40);
            gui::setBackground(*marker, colour);
        }
        field2 = new QLineEdit(window->mainView()->page2());
        field2->setGeometry(100, 20, 200, 30);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The colour at the marker's place, as the window draws it now.
    QColor seenAtMarker() const {
        QFrame* container = window->mainView()->container();
        const QPoint at = container->mapTo(window.get(), QPoint(40, 40));
        return window->grab().toImage().pixelColor(at);
    }

    std::unique_ptr<MainWindow> window;
    QFrame* marker2 = nullptr;
    QFrame* marker3 = nullptr;
    QLineEdit* field2 = nullptr;
};

TEST_F(MainWindowTest, TitleSizePositionAndLayout) {
    EXPECT_EQ(window->windowTitle(), "Pelloran");
    EXPECT_EQ(window->size(), QSize(700, 650));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const TopLeft centred = centredTopLeft(screen.width(), screen.height());
    EXPECT_EQ(window->pos(), QPoint(centred.x, centred.y));

    EXPECT_EQ(gui::dialogParent(), window.get());
    gui::ProgressBar* bar = window->processingBar();
    processing_bar.set(42);
    EXPECT_EQ(bar->value(), 42);  // the shared bar is the window's

    EXPECT_EQ(bar->width(), 500);
    EXPECT_EQ(bar->geometry().bottom(), window->height() - 1);
    EXPECT_EQ(bar->x() + bar->width() / 2, window->width() / 2);

    QLabel* panel = window->panel();
    EXPECT_EQ(panel->pixmap().size(), QSize(700, 111));
    EXPECT_EQ(panel->geometry().bottom() + 1, bar->geometry().top());
    EXPECT_EQ(panel->width(), window->width());

    MainView* view = window->mainView();
    EXPECT_EQ(view->geometry().top(), 0);
    EXPECT_EQ(view->geometry().bottom() + 1, panel->geometry().top());
    EXPECT_EQ(view->colorContainer()->height(), 30);
    EXPECT_EQ(view->colorContainer()->width(), view->width());
    EXPECT_EQ(view->colorContainer()->palette().color(QPalette::Window), gui::black);
    EXPECT_EQ(view->colorContainer()->geometry().top() - 10,
              view->container()->geometry().bottom() + 1);
    EXPECT_EQ(view->page2()->geometry(), view->container()->geometry());
    EXPECT_EQ(view->page3()->geometry(), view->container()->geometry());
    EXPECT_EQ(view->page2()->palette().color(QPalette::Window), gui::grey);
    EXPECT_EQ(view->page3()->palette().color(QPalette::Window), gui::grey);

    EXPECT_EQ(window->tweetStreamButton()->text(), "Tweet Stream");
    EXPECT_EQ(window->userTweetsButton()->text(), "Get User Tweets ");
    EXPECT_LT(window->tweetStreamButton()->geometry().right(),
              window->userTweetsButton()->geometry().left());

    // The pages follow the content area when the window is resized.
    window->resize(900, 800);
    QTest::qWait(0);
    QApplication::processEvents();
    EXPECT_EQ(view->page2()->geometry(), view->container()->geometry());
    EXPECT_EQ(panel->height(), 111);
    EXPECT_EQ(bar->geometry().bottom(), window->height() - 1);
}

TEST_F(MainWindowTest, NoPageVisibleUntilTheFirstPressThenTheLastPressedOne) {
    const QColor red(255, 0, 0), blue(0, 0, 255);
    const QColor before = seenAtMarker();
    EXPECT_NE(before, red);
    EXPECT_NE(before, blue);
    EXPECT_NE(before, gui::grey);

    QTest::mouseClick(window->tweetStreamButton(), Qt::LeftButton);
    EXPECT_EQ(seenAtMarker(), red);
    QTest::mouseClick(window->tweetStreamButton(), Qt::LeftButton);
    EXPECT_EQ(seenAtMarker(), red);
    QTest::mouseClick(window->userTweetsButton(), Qt::LeftButton);
    EXPECT_EQ(seenAtMarker(), blue);
    QTest::mouseClick(window->tweetStreamButton(), Qt::LeftButton);
    EXPECT_EQ(seenAtMarker(), red);
}

TEST_F(MainWindowTest, TypedTextAndDisplayTextsSurviveSwitchingPages) {
    QLabel* shown = new QLabel(window->mainView()->page2());
    tweets.bind(shown);
    tweets.set("7");

    QTest::mouseClick(window->tweetStreamButton(), Qt::LeftButton);
    field2->setFocus();
    QTest::keyClicks(field2, "#kept");
    QTest::mouseClick(window->userTweetsButton(), Qt::LeftButton);
    QTest::mouseClick(window->tweetStreamButton(), Qt::LeftButton);

    EXPECT_EQ(field2->text(), "#kept");
    EXPECT_EQ(shown->text(), "7");
}

TEST_F(MainWindowTest, InformationIsAModalBoxOverTheWindowWithOneOk) {
    test::MessageBoxCatcher catcher;
    gui::showInformation("Pelloran", "Please choose a destination first");
    ASSERT_TRUE(catcher.seen().has_value());
    const auto& seen = *catcher.seen();
    EXPECT_EQ(seen.title, "Pelloran");
    EXPECT_EQ(seen.text, "Please choose a destination first");
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_TRUE(seen.okButton);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.parent, window.get());
}

TEST_F(MainWindowTest, AFailureIsAModalWarningOverTheWindowWithOneOk) {
    test::MessageBoxCatcher catcher;
    gui::showFailure("Tweet Stream", "cannot open the record file <out>.csv: Is a directory");
    ASSERT_TRUE(catcher.seen().has_value());
    const auto& seen = *catcher.seen();
    EXPECT_EQ(seen.title, "Tweet Stream");
    EXPECT_EQ(seen.text, "cannot open the record file <out>.csv: Is a directory");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_TRUE(seen.okButton);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.parent, window.get());
}

TEST_F(MainWindowTest, BuildingAWindowEmptiesTheDisplayTexts) {
    window.reset();
    tDisplay2.set("left over");
    processing_bar.set(7);
    window = std::make_unique<MainWindow>(squareBanner);
    EXPECT_EQ(tDisplay2.get(), "");
    EXPECT_EQ(processing_bar.get(), 0);
}

}  // namespace
}  // namespace pelloran
