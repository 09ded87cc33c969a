// SPDX-License-Identifier: Apache-2.0
#include "stream/page2.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <algorithm>

#include "app/run_dispatch.h"
#include "app/state.h"
#include "gui/char_size.h"
#include "gui/colours.h"
#include "gui/display_text.h"
#include "gui/row_stack.h"
#include "gui/window_work.h"
#include "gui/wrapped_text.h"
#include "stream/get_tweets.h"
#include "stream/stop.h"
#include "stream/stream_status.h"

namespace pelloran {
namespace {

// A label that shows one of the handler's display texts, as plain text (a tweet is never markup).
template <typename Label = QLabel>
QLabel* shownLabel(gui::DisplayText& text, const QColor& background, int chars, int lines,
                   QWidget* parent) {
    auto* label = new Label(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    gui::setBackground(*label, background);
    gui::setSizeInCharacters(*label, chars, lines);
    text.bind(label);
    return label;
}

// `widget` centred across the page with `top` and `bottom` pixels above and below it.
void addCentred(gui::RowStack& page, QWidget* widget, int top, int bottom) {
    page.addSpacing(top);
    page.addWidget(widget, false, Qt::AlignHCenter);
    page.addSpacing(bottom);
}

QPushButton* greyButton(const QString& text, int chars, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    gui::setButtonColour(*button, gui::grey);
    gui::setSizeInCharacters(*button, chars, 1);
    return button;
}

}  // namespace

Page2::Page2(QWidget* parent)
    : Page(parent)
    , heading_(new QLabel(QStringLiteral("Save all tweets that match a twitter query"), this)) {
    // Rows get what their items need plus an equal share of the height the page leaves over.
    auto* page = new gui::RowStack(this);

    heading_->setFont(QFont(QStringLiteral("Courier"), 18));
    gui::setDefaultBackground(*heading_);
    addCentred(*page, heading_, 20, 10);

    // The rows keep the toolkit's own background, whatever colour the page is given.
    for (QFrame*& row : rows_) {
        row = new QFrame(this);
        gui::setDefaultBackground(*row);
        page->addWidget(row, true);
    }

    labelCounter_ = shownLabel(tweets, gui::grey, 30, 1, this);
    addCentred(*page, labelCounter_, 1, 5);
    // The counts' margins of 2 pixels on either side cannot move a centred label.
    positiveCount_ = shownLabel(sentimentPostitive, gui::grey, 30, 1, this);
    addCentred(*page, positiveCount_, 1, 2);
    neutralCount_ = shownLabel(sentimentNeutral, gui::grey, 30, 1, this);
    addCentred(*page, neutralCount_, 1, 2);
    negativeCount_ = shownLabel(sentimentNegative, gui::grey, 30, 1, this);
    addCentred(*page, negativeCount_, 1, 2);

    tweetDisplay_ = shownLabel<gui::WrappedText>(tDisplay, gui::white, 80, 9, this);
    // The text wraps in a column kTweetWrapWidth wide in the middle of the display, inside a word
    // where one is wider; each line is centred in it.
    const int spare = std::max(0, tweetDisplay_->width() - kTweetWrapWidth);
    tweetDisplay_->setContentsMargins(spare / 2, 0, spare - spare / 2, 0);
    addCentred(*page, tweetDisplay_, 20, 10);

    // Row 1: the destination field (10 pixels in) and its button.
    getDest_ = new DestChooser(DestChooser::Variant::Editable, kStreamTitle, rows_[0]);
    auto* row1 = new QHBoxLayout(rows_[0]);
    row1->setContentsMargins(0, 0, 0, 0);
    row1->addWidget(getDest_, 0, Qt::AlignVCenter);
    row1->addStretch(1);

    // Row 2: the query field and what to type into it.
    myDestination_ = new QLineEdit(rows_[1]);
    gui::setSizeInCharacters(*myDestination_, 50, 1);
    gui::setFieldColour(*myDestination_, gui::yellow);
    myDestination_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The hint takes the rest of the row and wraps there; two lines are what it needs beside the
    // field in a window of the usual width.
    queryHint_ = new gui::WrappedText(rows_[1]);
    queryHint_->setText(
        QStringLiteral("Type in the either a @username or a #hashtag you want to search"));
    queryHint_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    queryHint_->setMinimumWidth(1);
    queryHint_->setFixedHeight(2 * queryHint_->fontMetrics().lineSpacing());
    auto* row2 = new QHBoxLayout(rows_[1]);
    row2->setContentsMargins(10, 0, 0, 0);
    row2->addWidget(myDestination_, 0, Qt::AlignVCenter);
    row2->addWidget(queryHint_, 1, Qt::AlignVCenter);

    // Row 4: Run and Stop.
    runButton_ = greyButton(QStringLiteral("Run"), 15, rows_[3]);
    stopButton_ = greyButton(QStringLiteral("Stop"), 10, rows_[3]);
    auto* row4 = new QHBoxLayout(rows_[3]);
    row4->setContentsMargins(0, 0, 0, 0);
    row4->addWidget(runButton_, 0, Qt::AlignVCenter);
    row4->addWidget(stopButton_, 0, Qt::AlignVCenter);
    row4->addStretch(1);

    // Row 5: the streams' status line under Run and Stop, the row's whole width and height,
    // wrapping (inside a word where one is wider) in it and elided where it does not fit: no text
    // moves the page. The row needs one line of it (its share of the spare height alone is less
    // in a window of the usual size) and takes its share on top.
    statusLine_ = new gui::WrappedText(rows_[4]);
    statusLine_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    statusLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* row5 = new QHBoxLayout(rows_[4]);
    row5->setContentsMargins(0, 0, 0, 0);
    row5->addStrut(statusLine_->fontMetrics().lineSpacing());
    row5->addWidget(statusLine_, 1);
    StreamStatus::get().bind(statusLine_);

    // A failure (Stop before any stream, a stream that cannot be made) is reported at the
    // button, the window's edge, on standard error and in a box titled with the job.
    gui::onClicked(runButton_, kStreamTitle, [this] {
        runDispatch(*myDestination_,
                    [this](const QString& query) { getTweets(query, getDest_->destName()); });
    });
    gui::onClicked(stopButton_, kStreamTitle, [] { stop(); });
}

}  // namespace pelloran
