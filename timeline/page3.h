// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "app/dest_chooser.h"
#include "app/page.h"

namespace pelloran {

// The user page: choose a destination, type an account name, Run the timeline export, and watch
// the count and the last exported status.
class Page3 : public Page {
    Q_OBJECT
  public:
    explicit Page3(QWidget* parent = nullptr);

    // The account name as typed in the user name field.
    QString Destination() const { return myDestination_->text(); }

    DestChooser* getDest() const { return getDest_; }
    QLineEdit* myDestination() const { return myDestination_; }
    QLabel* tweetCounter() const { return tweetCounter_; }
    QPushButton* run() const { return run_; }
    QLabel* tweetDisplay2() const { return tweetDisplay2_; }

  private:
    DestChooser* getDest_;
    QLineEdit* myDestination_;
    QLabel* tweetCounter_;
    QPushButton* run_;
    QLabel* tweetDisplay2_;
};

}  // namespace pelloran
