// SPDX-License-Identifier: Apache-2.0
// What the window shows is readable: the bar shows no percentage, and both tweet displays show
// plain text that wraps inside its column, even where one word is wider than the column.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <memory>

#include "app/state.h"
#include "gui/progress_bar.h"
#include "program/main_view.h"
#include "program/main_window.h"
#include "stream/page2.h"
#include "timeline/page3.h"

namespace pelloran {
namespace {

const QString squareBanner = QStringLiteral(PELLORAN_TEST_DATA "/banner_square.jpg");

// Where a label has drawn text: the bounds of every pixel that is not its white background.
QRect inkOf(QLabel* label) {
    const QImage image = label->grab().toImage();
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 200 || c.green() < 200 || c.blue() < 200) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

TEST(ProgressBarText, TheBarShowsNoPercentage) {
    MainWindow window(squareBanner);
    processing_bar.set(42);
    EXPECT_FALSE(window.processingBar()->isTextVisible());
    processing_bar.set(250);
    EXPECT_FALSE(window.processingBar()->isTextVisible());
    EXPECT_FALSE(gui::ProgressBar().isTextVisible());
}

struct DisplayCase {
    const char* name;
    gui::DisplayText* text;
    QLabel* (*display)(MainView&);
    bool streamPage;
};

void PrintTo(const DisplayCase& row, std::ostream* os) {
    *os << row.name;
}

class TweetDisplay : public testing::TestWithParam<DisplayCase> {
  protected:
    void SetUp() override {
        window_ = std::make_unique<MainWindow>(squareBanner);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        QTest::mouseClick(
            GetParam().streamPage ? window_->tweetStreamButton() : window_->userTweetsButton(),
            Qt::LeftButton);
        display_ = GetParam().display(*window_->mainView());
    }
    void show(const QString& text) {
        GetParam().text->set(text);
        QApplication::processEvents();
    }

    std::unique_ptr<MainWindow> window_;
    QLabel* display_ = nullptr;
};

// A row of escapes and a long link hold no blank to break at: they break inside, at the
// 433-pixel column, instead of running out of it.
TEST_P(TweetDisplay, ALongUnbrokenTextWrapsInsideTheColumn) {
    const QRect column = display_->contentsRect();
    ASSERT_EQ(column.width(), 433);
    const QFontMetrics fm(display_->font());
    for (const QString& text :
         {QString(R"(\ud83d\ude05)").repeated(12) + '"',
          QStringLiteral("https:\\/\\/example.org\\/") + QString("a1b2c3d4e5").repeated(12)}) {
        ASSERT_GT(fm.horizontalAdvance(text), 2 * 433);
        ASSERT_LT(fm.horizontalAdvance(text), 4 * 433);  // fits the display's lines when wrapped
        show(text);
        const QRect ink = inkOf(display_);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), column.left()) << text.toStdString();
        EXPECT_LE(ink.right(), column.right()) << text.toStdString();
        EXPECT_GT(ink.width(), 433 * 3 / 4) << text.toStdString();  // lines fill the column
        EXPECT_GE(ink.height(), 2 * fm.lineSpacing()) << text.toStdString();  // three lines
        EXPECT_EQ(display_->text(), text);
    }
}

// Tags and entities stay as typed: the drawn text is as wide as the literal characters.
TEST_P(TweetDisplay, MarkupIsShownAsText) {
    const QString text = QStringLiteral("<b>bold</b> &amp; <i>x</i>");
    show(text);
    const QFontMetrics fm(display_->font());
    const QRect ink = inkOf(display_);
    EXPECT_NEAR(ink.width(), fm.horizontalAdvance(text), fm.horizontalAdvance('x'));
    EXPECT_LT(ink.height(), 2 * fm.lineSpacing());
    EXPECT_EQ(display_->text(), text);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, TweetDisplay,
    testing::Values(DisplayCase{"StreamPage", &tDisplay,
                                [](MainView& v) -> QLabel* { return v.page2()->tweetDisplay(); },
                                true},
                    DisplayCase{"UserPage", &tDisplay2,
                                [](MainView& v) -> QLabel* { return v.page3()->tweetDisplay2(); },
                                false}),
    [](const testing::TestParamInfo<DisplayCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pelloran
