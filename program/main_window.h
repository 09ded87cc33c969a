// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "gui/progress_bar.h"
#include "program/main_view.h"

namespace pelloran {

// The one main window, "Pelloran", 700 x 650 and centred: MainView above the banner `panel`,
// with `processing_bar` at the bottom. Building it empties the seven display texts and loads
// the banner; a banner that cannot be loaded throws, and no window is left.
class MainWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MainWindow(const QString& bannerPath = QStringLiteral("logo.jpg"),
                        QWidget* parent = nullptr);

    MainView* mainView() const { return mainView_; }
    QLabel* panel() const { return panel_; }
    gui::ProgressBar* processingBar() const { return processingBar_; }
    QPushButton* tweetStreamButton() const { return mainView_->tweetStreamButton(); }
    QPushButton* userTweetsButton() const { return mainView_->userTweetsButton(); }

  private:
    QPixmap banner_;  // lives as long as the window
    gui::ProgressBar* processingBar_ = nullptr;
    QLabel* panel_ = nullptr;
    MainView* mainView_ = nullptr;
};

}  // namespace pelloran
