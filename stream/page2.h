// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "app/dest_chooser.h"
#include "app/page.h"

namespace pelloran {

// The stream page ("Tweet Stream"): the destination row, the query field, Run and Stop with the
// streams' status line under them, and the counts and last tweet that the message handler sets.
class Page2 : public Page {
    Q_OBJECT
  public:
    // The width at which the tweet display wraps its text.
    static constexpr int kTweetWrapWidth = 433;

    explicit Page2(QWidget* parent);

    QLabel* heading() const { return heading_; }
    const std::array<QFrame*, 5>& rows() const { return rows_; }
    DestChooser* getDest() const { return getDest_; }
    // Holds the page's text value `Destination`: the query as typed.
    QLineEdit* myDestination() const { return myDestination_; }
    QLabel* queryHint() const { return queryHint_; }
    QPushButton* runButton() const { return runButton_; }
    QPushButton* stopButton() const { return stopButton_; }
    // Row 5: what the streams are doing (stream_status.h).
    QLabel* statusLine() const { return statusLine_; }
    QLabel* labelCounter() const { return labelCounter_; }
    QLabel* positiveCount() const { return positiveCount_; }
    QLabel* neutralCount() const { return neutralCount_; }
    QLabel* negativeCount() const { return negativeCount_; }
    QLabel* tweetDisplay() const { return tweetDisplay_; }

  private:
    QLabel* heading_;
    std::array<QFrame*, 5> rows_{};
    DestChooser* getDest_ = nullptr;
    QLineEdit* myDestination_ = nullptr;
    QLabel* queryHint_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QLabel* statusLine_ = nullptr;
    QLabel* labelCounter_ = nullptr;
    QLabel* positiveCount_ = nullptr;
    QLabel* neutralCount_ = nullptr;
    QLabel* negativeCount_ = nullptr;
    QLabel* tweetDisplay_ = nullptr;
};

}  // namespace pelloran
