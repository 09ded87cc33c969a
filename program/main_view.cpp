// SPDX-License-Identifier: Apache-2.0
#include "program/main_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "gui/char_size.h"
#include "gui/colours.h"
#include "stream/page2.h"
#include "timeline/page3.h"

namespace pelloran {
namespace {

QPushButton* navigationButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    gui::setButtonColour(*button, gui::grey);
    gui::setSizeInCharacters(*button, 30, 2);
    return button;
}

}  // namespace

MainView::MainView(QWidget* parent)
    : QFrame(parent)
    , page2_(new Page2(this))
    , page3_(new Page3(this))
    , buttonframe1_(new QFrame(this))
    , container_(new QFrame(this))
    , colorContainer_(new QFrame(this)) {
    gui::setBackground(*page2_, gui::grey);
    gui::setBackground(*page3_, gui::grey);

    // Without a background of its own, the empty container would let the pages show through.
    gui::setBackground(*container_, palette().color(QPalette::Window));
    gui::setBackground(*colorContainer_, gui::black);
    colorContainer_->setFixedHeight(30);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(container_, 1);
    layout->addSpacing(10);  // above the black bar
    layout->addWidget(colorContainer_);
    layout->addSpacing(10 + 10);  // below the black bar, and above the navigation bar
    layout->addWidget(buttonframe1_, 0, Qt::AlignHCenter);

    container_->installEventFilter(this);
    placePages();

    // The buttons belong to the navigation bar's layout, which makes them its children; they
    // overlap nothing, so they are drawn above MainView's other children all the same.
    // Each button has 5 pixels left and right and 10 above and below.
    auto* bar = new QHBoxLayout(buttonframe1_);
    bar->setContentsMargins(0, 10, 0, 10);
    bar->setSpacing(0);
    tweetStreamButton_ = navigationButton(QStringLiteral("Tweet Stream"), buttonframe1_);
    userTweetsButton_ = navigationButton(QStringLiteral("Get User Tweets "), buttonframe1_);
    for (QPushButton* button : {tweetStreamButton_, userTweetsButton_}) {
        bar->addSpacing(5);
        bar->addWidget(button);
        bar->addSpacing(5);
    }
    connect(tweetStreamButton_, &QPushButton::clicked, page2_, &Page::show);
    connect(userTweetsButton_, &QPushButton::clicked, page3_, &Page::show);
}

bool MainView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == container_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        placePages();
    }
    return QFrame::eventFilter(watched, event);
}

void MainView::placePages() {
    page2_->setGeometry(container_->geometry());
    page3_->setGeometry(container_->geometry());
}

}  // namespace pelloran
