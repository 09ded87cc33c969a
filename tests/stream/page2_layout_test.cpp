// SPDX-License-Identifier: Apache-2.0
// The stream page as laid out in the main window.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLayout>
#include <QTest>

#include "app/state.h"
#include "gui/colours.h"
#include "program/main_window.h"
#include "stream/page2.h"

namespace pelloran {
namespace {

class Page2Layout : public testing::Test {
  protected:
    void SetUp() override {
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        QTest::mouseClick(window_.tweetStreamButton(), Qt::LeftButton);
        page_ = window_.mainView()->page2();
    }

    // Where `w` stands on the page.
    QRect onPage(const QWidget* w) const { return QRect(w->mapTo(page_, QPoint(0, 0)), w->size()); }

    MainWindow window_{QStringLiteral(PELLORAN_TEST_DATA "/banner_square.jpg")};
    Page2* page_ = nullptr;
};

TEST_F(Page2Layout, ItemsStandTopDownWithTheirMargins) {
    const QFont font = page_->heading()->font();
    EXPECT_EQ(page_->heading()->text(), "Save all tweets that match a twitter query");
    EXPECT_EQ(font.family(), "Courier");
    EXPECT_EQ(font.pointSize(), 18);
    EXPECT_EQ(onPage(page_->heading()).top(), 20);
    // The heading keeps the toolkit's background on the grey page.
    EXPECT_TRUE(page_->heading()->autoFillBackground());
    EXPECT_EQ(page_->heading()->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Window));

    const std::vector<QWidget*> column = {
        page_->heading(),       page_->rows()[0],       page_->rows()[1],
        page_->rows()[2],       page_->rows()[3],       page_->rows()[4],
        page_->labelCounter(),  page_->positiveCount(), page_->neutralCount(),
        page_->negativeCount(), page_->tweetDisplay()};
    const std::vector<int> gaps = {10, 0, 0, 0, 0, 1, 5 + 1, 2 + 1, 2 + 1, 2 + 20};
    for (std::size_t i = 0; i + 1 < column.size(); ++i) {
        EXPECT_EQ(onPage(column[i + 1]).top() - onPage(column[i]).bottom() - 1, gaps[i])
            << "between items " << i << " and " << i + 1;
    }
    EXPECT_LE(onPage(page_->tweetDisplay()).bottom() + 1 + 10, page_->height());

    // The rows get what their items need plus equal shares of the spare height, which they
    // use up.
    const auto need = [](const QFrame* row) {
        return row->layout() != nullptr ? row->layout()->sizeHint().height() : 0;
    };
    const int share = page_->rows()[0]->height() - need(page_->rows()[0]);
    EXPECT_GT(share, 0);
    for (QFrame* row : page_->rows()) {
        EXPECT_EQ(row->width(), page_->width());
        EXPECT_LE(std::abs(row->height() - need(row) - share), 1);
        EXPECT_EQ(row->palette().color(QPalette::Window),
                  QApplication::palette().color(QPalette::Window));
    }
    for (QLabel* centred :
         {page_->heading(), page_->labelCounter(), page_->positiveCount(), page_->tweetDisplay()}) {
        const QRect r = onPage(centred);
        EXPECT_LE(std::abs(r.left() - (page_->width() - r.right() - 1)), 1);
    }
}

// Sizes in characters and lines of the widget's own font, measured here on their own: a label's
// text area is exactly that; a field or button adds its frame and padding, less than a character
// across and a line down.
int digit(const QWidget* w) {
    return w->fontMetrics().horizontalAdvance(QLatin1Char('0'));
}
int line(const QWidget* w) {
    return w->fontMetrics().lineSpacing();
}
void expectAbout(const QWidget* w, int chars, int lines) {
    EXPECT_GE(w->width(), chars * digit(w));
    EXPECT_LT(w->width(), (chars + 1) * digit(w) + 20);
    EXPECT_GE(w->height(), lines * line(w));
    EXPECT_LT(w->height(), (lines + 1) * line(w));
}

TEST_F(Page2Layout, LabelsHaveTheirSizesAndColours) {
    EXPECT_EQ(page_->palette().color(QPalette::Window), gui::grey);
    for (QLabel* count : {page_->labelCounter(), page_->positiveCount(), page_->neutralCount(),
                          page_->negativeCount()}) {
        EXPECT_EQ(count->size(), QSize(30 * digit(count), line(count)));
        EXPECT_EQ(count->palette().color(QPalette::Window), gui::grey);
        EXPECT_TRUE(count->autoFillBackground());
        EXPECT_EQ(count->text(), "");
    }
    QLabel* display = page_->tweetDisplay();
    const int frame = 2 * display->frameWidth();
    EXPECT_EQ(display->size(), QSize(80 * digit(display) + frame, 9 * line(display) + frame));
    EXPECT_EQ(display->palette().color(QPalette::Window), gui::white);
    EXPECT_EQ(display->text(), "");
    EXPECT_EQ(page_->myDestination()->palette().color(QPalette::Active, QPalette::Base),
              gui::yellow);
    expectAbout(page_->myDestination(), 50, 1);
    expectAbout(page_->runButton(), 15, 1);
    expectAbout(page_->stopButton(), 10, 1);
    for (QPushButton* b : {page_->runButton(), page_->stopButton()}) {
        EXPECT_EQ(b->palette().color(QPalette::Button), gui::grey);
    }
    EXPECT_EQ(page_->heading()->palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::WindowText));
}

TEST_F(Page2Layout, RowsPlaceTheirItemsFromTheLeft) {
    QLineEdit* dest = page_->getDest()->destText();
    QPushButton* destButton = page_->getDest()->button();
    EXPECT_EQ(dest->mapTo(page_->rows()[0], QPoint(0, 0)).x(), 10);
    EXPECT_GE(destButton->mapTo(page_->rows()[0], QPoint(0, 0)).x(),
              dest->mapTo(page_->rows()[0], QPoint(0, 0)).x() + dest->width());
    EXPECT_EQ(destButton->text(), "Click to create a new file");
    EXPECT_TRUE(dest->isEnabled());

    QLineEdit* query = page_->myDestination();
    EXPECT_EQ(query->mapTo(page_->rows()[1], QPoint(0, 0)).x(), 10);
    EXPECT_EQ(query->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(page_->queryHint()->text(),
              "Type in the either a @username or a #hashtag you want to search");
    EXPECT_GE(page_->queryHint()->mapTo(page_->rows()[1], QPoint(0, 0)).x(), 10 + query->width());
    // The hint wraps inside the row: all of its text, at the width it has, within the row.
    const QLabel* hint = page_->queryHint();
    const QRect hintInRow(hint->mapTo(page_->rows()[1], QPoint(0, 0)), hint->size());
    EXPECT_TRUE(page_->rows()[1]->rect().contains(hintInRow)) << hintInRow.right();
    const QRect wrapped = hint->fontMetrics().boundingRect(
        QRect(0, 0, hint->contentsRect().width(), 10'000), Qt::TextWordWrap, hint->text());
    EXPECT_LE(wrapped.width(), hint->contentsRect().width());
    EXPECT_LE(wrapped.height(), hint->contentsRect().height());

    EXPECT_EQ(page_->runButton()->text(), "Run");
    EXPECT_EQ(page_->stopButton()->text(), "Stop");
    const QPoint run = page_->runButton()->mapTo(page_->rows()[3], QPoint(0, 0));
    const QPoint stopAt = page_->stopButton()->mapTo(page_->rows()[3], QPoint(0, 0));
    EXPECT_LT(run.x() + page_->runButton()->width(), stopAt.x() + 1);
    EXPECT_EQ(run.x(), 0);

    // Each item is centred in its row's height.
    for (QWidget* item : {static_cast<QWidget*>(dest), static_cast<QWidget*>(query),
                          static_cast<QWidget*>(page_->runButton())}) {
        const QWidget* row = item->parentWidget();
        while (std::find(page_->rows().begin(), page_->rows().end(), row) == page_->rows().end()) {
            row = row->parentWidget();
        }
        const int top = item->mapTo(row, QPoint(0, 0)).y();
        EXPECT_LE(std::abs(top - (row->height() - top - item->height())), 1);
    }
    EXPECT_TRUE(page_->rows()[2]->children().isEmpty());
    // Row 5: the status line under Run, across the row, empty until a stream says something.
    EXPECT_EQ(page_->statusLine()->parentWidget(), page_->rows()[4]);
    EXPECT_EQ(page_->statusLine()->mapTo(page_->rows()[4], QPoint(0, 0)).x(), 0);
    EXPECT_EQ(page_->statusLine()->width(), page_->rows()[4]->width());
    EXPECT_EQ(page_->statusLine()->text(), "");
}

TEST_F(Page2Layout, TheLabelsShowTheDisplayTexts) {
    tweets.set("Tweets saved: 3");
    sentimentPostitive.set("Positive : 2");
    sentimentNeutral.set("Neutral : 1");
    sentimentNegative.set("Negative : 0");
    tDisplay.set("<b>not markup</b>\"");
    EXPECT_EQ(page_->labelCounter()->text(), "Tweets saved: 3");
    EXPECT_EQ(page_->positiveCount()->text(), "Positive : 2");
    EXPECT_EQ(page_->neutralCount()->text(), "Neutral : 1");
    EXPECT_EQ(page_->negativeCount()->text(), "Negative : 0");
    EXPECT_EQ(page_->tweetDisplay()->text(), "<b>not markup</b>\"");
    EXPECT_EQ(page_->tweetDisplay()->textFormat(), Qt::PlainText);
}

// A long tweet wraps at 433 pixels, each line centred, within the display's 9 lines.
TEST_F(Page2Layout, ALongTweetWrapsAt433PixelsCentred) {
    QLabel* display = page_->tweetDisplay();
    const QString text = QStringLiteral(
        "RT @marenholt: Snow all morning and the #pelloran demo still ran, which nobody expected "
        "after last week. Thanks to everyone who came out in this weather \\ud83d\\ude05 and "
        "stayed for the questions at the end. Slides soon at https:\\/\\/t.co\\/AbC123\"");
    tDisplay.set(text);
    EXPECT_TRUE(display->wordWrap());
    EXPECT_EQ(display->alignment(), Qt::AlignCenter);
    EXPECT_EQ(display->contentsRect().width(), Page2::kTweetWrapWidth);
    const QFontMetrics fm(display->font());
    const QRect wrapped =
        fm.boundingRect(QRect(0, 0, Page2::kTweetWrapWidth, 10000), Qt::TextWordWrap, text);
    EXPECT_GT(wrapped.height(), 2 * fm.lineSpacing());
    EXPECT_LE(wrapped.height(), display->contentsRect().height());
    EXPECT_LE(std::abs(display->contentsRect().center().x() - display->width() / 2), 1);
}

}  // namespace
}  // namespace pelloran
