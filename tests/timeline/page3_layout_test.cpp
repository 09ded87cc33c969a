// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <vector>

#include "app/state.h"
#include "program/main_view.h"
#include "program/main_window.h"
#include "tests/support/save_dialog_stub.h"
#include "timeline/page3.h"

namespace pelloran::test {
namespace {

const QColor kGrey(190, 190, 190);
const QColor kYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);

// The user page as the window shows it after "Get User Tweets ".
class Page3Layout : public ::testing::Test {
  protected:
    Page3Layout() : window_(QStringLiteral(PELLORAN_TEST_DATA "/banner_square.jpg")) {
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
        QTest::mouseClick(window_.userTweetsButton(), Qt::LeftButton);
        page_ = window_.mainView()->page3();
    }

    // The page's five row frames, top to bottom.
    std::vector<QFrame*> rows() const {
        std::vector<QFrame*> frames;
        for (QFrame* f : page_->findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
            if (f->metaObject() == &QFrame::staticMetaObject)
                frames.push_back(f);
        }
        return frames;
    }
    QRect onPage(const QWidget* w) const { return {w->mapTo(page_, QPoint(0, 0)), w->size()}; }
    static int digit(const QWidget* w) {
        return w->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    }
    // The widget sits in `row`, centred across the page's width.
    void expectCentredIn(const QWidget* w, const QFrame* row) const {
        EXPECT_TRUE(row->isAncestorOf(w));
        EXPECT_NEAR(onPage(w).center().x(), page_->rect().center().x(), 1);
    }

    MainWindow window_;
    Page3* page_ = nullptr;
};

TEST_F(Page3Layout, HeadingAndFiveEqualRows) {
    EXPECT_TRUE(page_->isVisible());
    EXPECT_EQ(page_->palette().color(QPalette::Window), kGrey);

    QLabel* heading = nullptr;
    for (QLabel* l : page_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        heading = l;
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(),
              QStringLiteral("Save all tweets from a specific User \nto a text file"));
    EXPECT_EQ(heading->font().family(), QStringLiteral("Courier"));
    EXPECT_EQ(heading->font().pointSize(), 18);
    const QColor plain = QApplication::palette().color(QPalette::Window);
    EXPECT_TRUE(heading->autoFillBackground());
    EXPECT_EQ(heading->palette().color(QPalette::Window), plain);
    EXPECT_EQ(onPage(heading).top(), 20);
    EXPECT_NEAR(onPage(heading).center().x(), page_->rect().center().x(), 1);

    const std::vector<QFrame*> r = rows();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(onPage(r[0]).top(), onPage(heading).bottom() + 1 + 10);
    for (std::size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(onPage(r[i]).left(), 0);
        EXPECT_EQ(r[i]->width(), page_->width());
        EXPECT_TRUE(r[i]->autoFillBackground());
        EXPECT_EQ(r[i]->palette().color(QPalette::Window), plain);
        // Each row is its own height plus an equal share of the height left over.
        EXPECT_NEAR(r[i]->height() - r[i]->sizeHint().height(),
                    r[0]->height() - r[0]->sizeHint().height(), 1);
        EXPECT_GT(r[i]->height(), r[i]->sizeHint().height());
        if (i > 0) {
            EXPECT_EQ(onPage(r[i]).top(), onPage(r[i - 1]).bottom() + 1);
        }
    }
    EXPECT_EQ(onPage(r[4]).bottom(), page_->rect().bottom());
}

TEST_F(Page3Layout, DestinationRowOnlyTheDialogFills) {
    const QFrame* row1 = rows().at(0);
    QLineEdit* dest = page_->getDest()->destText();
    QPushButton* button = page_->getDest()->button();
    EXPECT_TRUE(row1->isAncestorOf(dest));
    EXPECT_EQ(button->text(), QStringLiteral("Click to create a new file"));
    EXPECT_EQ(onPage(dest).left(), 10);
    EXPECT_LT(onPage(dest).right(), onPage(button).left());
    EXPECT_NEAR(onPage(dest).center().y(), onPage(row1).center().y(), 1);
    EXPECT_NEAR(onPage(button).center().y(), onPage(row1).center().y(), 1);
    EXPECT_GE(dest->width(), 50 * digit(dest));
    EXPECT_LT(dest->width(), 51 * digit(dest) + 20);
    EXPECT_EQ(dest->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

    // Disabled: typing does nothing; only the dialog's result gets in, while the field is
    // enabled and yellow.
    EXPECT_FALSE(dest->isEnabled());
    QTest::keyClicks(dest, "typed");
    EXPECT_TRUE(dest->text().isEmpty());
    bool enabledWhileOpen = false;
    QColor colourWhileOpen;
    SaveDialogStub dialog([&] {
        enabledWhileOpen = dest->isEnabled();
        colourWhileOpen = dest->palette().color(QPalette::Active, QPalette::Base);
        return QStringLiteral("/tmp/chosen");
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialog.calls(), 1);
    EXPECT_TRUE(enabledWhileOpen);
    EXPECT_EQ(colourWhileOpen, kYellow);
    EXPECT_FALSE(dest->isEnabled());
    EXPECT_EQ(dest->text(), QStringLiteral("/tmp/chosen"));
    EXPECT_EQ(filename.get(), "/tmp/chosen");
}

TEST_F(Page3Layout, UserNameRow) {
    const QFrame* row2 = rows().at(1);
    QLineEdit* name = page_->myDestination();
    EXPECT_TRUE(row2->isAncestorOf(name));
    EXPECT_TRUE(name->isEnabled());
    EXPECT_EQ(name->palette().color(QPalette::Active, QPalette::Base), kYellow);
    EXPECT_EQ(onPage(name).left(), 10);
    EXPECT_NEAR(onPage(name).center().y(), onPage(row2).center().y(), 1);
    EXPECT_GE(name->width(), 50 * digit(name));
    EXPECT_LT(name->width(), 51 * digit(name) + 20);

    const QLabel* prompt = nullptr;
    for (const QLabel* l : row2->findChildren<QLabel*>())
        prompt = l;
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), QStringLiteral("Type in the @username you want to target"));
    EXPECT_GT(onPage(prompt).left(), onPage(name).right());
    EXPECT_NEAR(onPage(prompt).center().y(), onPage(row2).center().y(), 1);

    QTest::keyClicks(name, "@someone");
    EXPECT_EQ(page_->Destination(), QStringLiteral("@someone"));
}

TEST_F(Page3Layout, CounterRunAndDisplay) {
    const std::vector<QFrame*> r = rows();

    QLabel* counter = page_->tweetCounter();
    expectCentredIn(counter, r.at(2));
    EXPECT_EQ(onPage(counter).top(), onPage(r.at(2)).top());
    EXPECT_TRUE(counter->autoFillBackground());
    EXPECT_EQ(counter->palette().color(QPalette::Window), kWhite);
    EXPECT_EQ(counter->contentsRect().size(),
              QSize(30 * digit(counter), counter->fontMetrics().lineSpacing()));

    QPushButton* run = page_->run();
    expectCentredIn(run, r.at(3));
    EXPECT_EQ(run->text(), QStringLiteral("Run"));
    EXPECT_EQ(onPage(run).bottom(), onPage(r.at(3)).bottom());
    EXPECT_EQ(run->palette().color(QPalette::Button), kGrey);
    EXPECT_GE(run->width(), 10 * digit(run));
    EXPECT_LT(run->width(), 10 * digit(run) + 30);
    EXPECT_GE(run->height(), run->fontMetrics().lineSpacing());
    EXPECT_LT(run->height(), 2 * run->fontMetrics().lineSpacing());

    QLabel* display = page_->tweetDisplay2();
    expectCentredIn(display, r.at(4));
    EXPECT_EQ(onPage(display).top(), onPage(r.at(4)).top());
    EXPECT_EQ(display->palette().color(QPalette::Window), kWhite);
    const int frame = 2 * display->frameWidth();
    EXPECT_EQ(display->size(),
              QSize(80 * digit(display) + frame, 5 * display->fontMetrics().lineSpacing() + frame));
    EXPECT_TRUE(display->wordWrap());
    EXPECT_EQ(display->contentsRect().width(), std::min(433, display->width() - frame));

    // They show the export's display texts.
    userTweetCount.set(QStringLiteral("Tweets saved: 7"));
    tDisplay2.set(QStringLiteral("the last one"));
    EXPECT_EQ(counter->text(), QStringLiteral("Tweets saved: 7"));
    EXPECT_EQ(display->text(), QStringLiteral("the last one"));
}

}  // namespace
}  // namespace pelloran::test
