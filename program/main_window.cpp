// SPDX-License-Identifier: Apache-2.0
#include "program/main_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "app/state.h"
#include "gui/banner.h"
#include "gui/dialog_parent.h"
#include "startup/window_position.h"

namespace pelloran {
namespace {

void clearSharedDisplays() {
    for (gui::DisplayText* text : {&tweets, &sentimentPostitive, &sentimentNeutral,
                                   &sentimentNegative, &tDisplay, &userTweetCount, &tDisplay2}) {
        text->clear();
    }
    processing_bar.clear();
}

}  // namespace

MainWindow::MainWindow(const QString& bannerPath, QWidget* parent) : QWidget(parent) {
    clearSharedDisplays();
    banner_ = gui::loadBanner(bannerPath);
    gui::setDialogParent(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    processingBar_ = new gui::ProgressBar(this);
    processingBar_->setFixedWidth(500);
    processing_bar.bind(processingBar_);

    panel_ = new QLabel(this);
    panel_->setPixmap(banner_);
    panel_->setAlignment(Qt::AlignCenter);
    // Keeps its height; a window narrower than the banner simply crops it.
    panel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    panel_->setFixedHeight(banner_.height());

    mainView_ = new MainView(this);

    layout->addWidget(mainView_, 1);
    layout->addWidget(panel_);
    layout->addWidget(processingBar_, 0, Qt::AlignHCenter);

    setWindowTitle(QStringLiteral("Pelloran"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const TopLeft topLeft = screen != nullptr
                                ? centredTopLeft(screen->size().width(), screen->size().height())
                                : TopLeft{0, 0};
    resize(windowWidth, windowHeight);
    move(topLeft.x, topLeft.y);
}

}  // namespace pelloran
