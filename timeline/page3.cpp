// SPDX-License-Identifier: Apache-2.0
#include "timeline/page3.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/run_dispatch.h"
#include "app/state.h"
#include "gui/char_size.h"
#include "gui/colours.h"
#include "gui/row_stack.h"
#include "gui/window_work.h"
#include "gui/wrapped_text.h"
#include "timeline/grab_user_tweets.h"

namespace pelloran {

namespace {

// The width at which the last exported status wraps, in pixels.
constexpr int kDisplayWrap = 433;

// Shows a display text of the export: a status text is never markup.
template <typename Label = QLabel>
QLabel* whiteLabel(QWidget* parent, int chars, int lines) {
    auto* label = new Label(parent);
    label->setTextFormat(Qt::PlainText);
    gui::setBackground(*label, gui::white);
    label->setAlignment(Qt::AlignCenter);
    gui::setSizeInCharacters(*label, chars, lines);
    return label;
}

// One of the five rows, which share the spare height equally, with the layout of its items.
template <typename Layout>
Layout* addRow(QWidget* page, gui::RowStack& rows) {
    auto* frame = new QFrame(page);
    gui::setDefaultBackground(*frame);  // the rows keep the toolkit's background on the grey page
    rows.addWidget(frame, true);
    auto* layout = new Layout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

}  // namespace

Page3::Page3(QWidget* parent) : Page(parent) {
    auto* rows = new gui::RowStack(this);

    auto* heading =
        new QLabel(QStringLiteral("Save all tweets from a specific User \nto a text file"), this);
    heading->setFont(QFont(QStringLiteral("Courier"), 18));
    gui::setDefaultBackground(*heading);
    heading->setAlignment(Qt::AlignCenter);
    rows->addSpacing(20);
    rows->addWidget(heading, false, Qt::AlignHCenter);
    rows->addSpacing(10);

    // Row 1: the destination field that only the save dialog fills, and its button; the chooser
    // lays both out from the left, centred in the row's height.
    auto* row1 = addRow<QHBoxLayout>(this, *rows);
    getDest_ =
        new DestChooser(DestChooser::Variant::DialogFilled, kExportJob, row1->parentWidget());
    row1->addWidget(getDest_);

    // Row 2: the account name field and its prompt.
    auto* row2 = addRow<QHBoxLayout>(this, *rows);
    myDestination_ = new QLineEdit(row2->parentWidget());
    gui::setSizeInCharacters(*myDestination_, 50, 1);
    gui::setFieldColour(*myDestination_, gui::yellow);
    auto* prompt = new QLabel(QStringLiteral("Type in the @username you want to target"),
                              row2->parentWidget());
    row2->setContentsMargins(10, 0, 0, 0);
    row2->addWidget(myDestination_, 0, Qt::AlignVCenter);
    row2->addWidget(prompt, 0, Qt::AlignVCenter);
    row2->addStretch(1);

    // Row 3: the counter, at the top.
    auto* row3 = addRow<QVBoxLayout>(this, *rows);
    tweetCounter_ = whiteLabel(row3->parentWidget(), 30, 1);
    row3->addWidget(tweetCounter_, 0, Qt::AlignTop | Qt::AlignHCenter);

    // Row 4: Run, at the bottom.
    auto* row4 = addRow<QVBoxLayout>(this, *rows);
    run_ = new QPushButton(QStringLiteral("Run"), row4->parentWidget());
    gui::setButtonColour(*run_, gui::grey);
    gui::setSizeInCharacters(*run_, 10, 1);
    row4->addWidget(run_, 0, Qt::AlignBottom | Qt::AlignHCenter);

    // Row 5: the last exported status, at the top. The label is 80 characters wide, but its text
    // wraps at a fixed pixel width (inside a word where one is wider), centred: the side margins
    // take up the difference.
    auto* row5 = addRow<QVBoxLayout>(this, *rows);
    tweetDisplay2_ = whiteLabel<gui::WrappedText>(row5->parentWidget(), 80, 5);
    const int spare = tweetDisplay2_->contentsRect().width() - kDisplayWrap;
    if (spare > 0)
        tweetDisplay2_->setContentsMargins(spare / 2, 0, spare - spare / 2, 0);
    row5->addWidget(tweetDisplay2_, 0, Qt::AlignTop | Qt::AlignHCenter);

    userTweetCount.bind(tweetCounter_);
    tDisplay2.bind(tweetDisplay2_);

    gui::onClicked(run_, kExportJob, [this] { runDispatch(*myDestination_, GrabUserTweets); });
}

}  // namespace pelloran
