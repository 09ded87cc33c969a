// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QFrame>
#include <QPushButton>

namespace pelloran {

class Page2;
class Page3;

// The upper part of the main window: both pages stacked over `container`, the black bar and the
// navigation bar. Children are created so that, stacking in creation order, `container` lies
// above both pages until a navigation button raises one of them.
class MainView : public QFrame {
    Q_OBJECT
  public:
    explicit MainView(QWidget* parent = nullptr);

    Page2* page2() const { return page2_; }
    Page3* page3() const { return page3_; }
    QFrame* buttonframe1() const { return buttonframe1_; }
    QFrame* container() const { return container_; }
    QFrame* colorContainer() const { return colorContainer_; }
    QPushButton* tweetStreamButton() const { return tweetStreamButton_; }
    QPushButton* userTweetsButton() const { return userTweetsButton_; }

  protected:
    // Keeps both pages covering `container` exactly as it moves and resizes.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void placePages();

    Page2* page2_;
    Page3* page3_;
    QFrame* buttonframe1_;
    QFrame* container_;
    QFrame* colorContainer_;
    QPushButton* tweetStreamButton_ = nullptr;
    QPushButton* userTweetsButton_ = nullptr;
};

}  // namespace pelloran
