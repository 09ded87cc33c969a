#include "stream/page2.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "app/char_size.h"
#include "app/colours.h"
#include "app/display_text.h"
#include "app/run_dispatch.h"
#include "app/state.h"
#include "app/window_work.h"
#include "stream/get_tweets.h"
#include "stream/stop.h"

namespace pelloran {
namespace {

// A label that shows one of the handler's display texts, as plain text (a tweet is never markup).
QLabel* shownLabel(DisplayText& text, const QColor& background, int chars, int lines,
                   QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    setBackground(*label, background);
    setSizeInCharacters(*label, chars, lines);
    text.bind(label);
    return label;
}

// `widget` centred across the page with the given margins around it.
void addCentred(QVBoxLayout& page, QWidget* widget, int left, int top, int right, int bottom) {
    page.addSpacing(top);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addStretch(1);
    line->addSpacing(left);
    line->addWidget(widget);
    line->addSpacing(right);
    line->addStretch(1);
    page.addLayout(line);
    page.addSpacing(bottom);
}

QPushButton* greyButton(const QString& text, int chars, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    setButtonColour(*button, grey);
    setSizeInCharacters(*button, chars, 1);
    return button;
}

}  // namespace

Page2::Page2(QWidget* parent)
    : Page(parent)
    , heading_(new QLabel(QStringLiteral("Save all tweets that match a twitter query"), this)) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    heading_->setFont(QFont(QStringLiteral("Courier"), 18));
    setDefaultBackground(*heading_);
    addCentred(*page, heading_, 0, 20, 0, 10);

    // The rows share the spare height equally and keep the toolkit's own background, whatever
    // colour the page is given.
    for (QFrame*& row : rows_) {
        row = new QFrame(this);
        setDefaultBackground(*row);
        row->setFixedHeight(0);  // set by shareSpareHeight
        page->addWidget(row);
    }

    labelCounter_ = shownLabel(tweets, grey, 30, 1, this);
    addCentred(*page, labelCounter_, 0, 1, 0, 5);
    positiveCount_ = shownLabel(sentimentPostitive, grey, 30, 1, this);
    addCentred(*page, positiveCount_, 2, 1, 2, 2);
    neutralCount_ = shownLabel(sentimentNeutral, grey, 30, 1, this);
    addCentred(*page, neutralCount_, 2, 1, 2, 2);
    negativeCount_ = shownLabel(sentimentNegative, grey, 30, 1, this);
    addCentred(*page, negativeCount_, 2, 1, 2, 2);

    tweetDisplay_ = shownLabel(tDisplay, white, 80, 9, this);
    tweetDisplay_->setWordWrap(true);
    // The text wraps in a column kTweetWrapWidth wide in the middle of the display; each line is
    // centred in it.
    const int spare = std::max(0, tweetDisplay_->width() - kTweetWrapWidth);
    tweetDisplay_->setContentsMargins(spare / 2, 0, spare - spare / 2, 0);
    addCentred(*page, tweetDisplay_, 0, 20, 0, 10);

    // Row 1: the destination field (10 pixels in) and its button.
    getDest_ = new DestChooser(DestChooser::Variant::Editable, rows_[0]);
    auto* row1 = new QHBoxLayout(rows_[0]);
    row1->setContentsMargins(0, 0, 0, 0);
    row1->addWidget(getDest_, 0, Qt::AlignVCenter);
    row1->addStretch(1);

    // Row 2: the query field and what to type into it.
    myDestination_ = new QLineEdit(rows_[1]);
    setSizeInCharacters(*myDestination_, 50, 1);
    setFieldColour(*myDestination_, yellow);
    myDestination_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    queryHint_ = new QLabel(
        QStringLiteral("Type in the either a @username or a #hashtag you want to search"),
        rows_[1]);
    // Where the row is too narrow for both, the hint is cut at the right edge, never the field.
    queryHint_->setMinimumWidth(1);
    auto* row2 = new QHBoxLayout(rows_[1]);
    row2->setContentsMargins(10, 0, 0, 0);
    row2->addWidget(myDestination_, 0, Qt::AlignVCenter);
    row2->addWidget(queryHint_, 0, Qt::AlignVCenter);
    row2->addStretch(1);

    // Row 4: Run and Stop.
    runButton_ = greyButton(QStringLiteral("Run"), 15, rows_[3]);
    stopButton_ = greyButton(QStringLiteral("Stop"), 10, rows_[3]);
    auto* row4 = new QHBoxLayout(rows_[3]);
    row4->setContentsMargins(0, 0, 0, 0);
    row4->addWidget(runButton_, 0, Qt::AlignVCenter);
    row4->addWidget(stopButton_, 0, Qt::AlignVCenter);
    row4->addStretch(1);

    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rowHeights_[i] =
            rows_[i]->layout() != nullptr ? rows_[i]->layout()->sizeHint().height() : 0;
    }
    shareSpareHeight();

    // A failure (Stop before any stream, a stream that cannot be made) is reported at the
    // button, the window's edge.
    onClicked(runButton_, [this] {
        runDispatch(*myDestination_,
                    [this](const QString& query) { getTweets(query, getDest_->destName()); });
    });
    onClicked(stopButton_, [] { stop(); });
}

void Page2::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    shareSpareHeight();
}

// Each row is as high as its items need plus an equal share of the height that the page's items
// leave over (a box layout's stretch would make the rows equal instead).
void Page2::shareSpareHeight() {
    int rowsNow = 0;
    for (const QFrame* row : rows_) {
        rowsNow += row->minimumHeight();
    }
    int needed = 0;
    for (const int h : rowHeights_) {
        needed += h;
    }
    const int others = layout()->sizeHint().height() - rowsNow;
    const int spare = std::max(0, height() - others - needed);
    const int count = static_cast<int>(rows_.size());
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        rows_[at]->setFixedHeight(rowHeights_[at] + spare / count + (i < spare % count ? 1 : 0));
    }
}

}  // namespace pelloran
