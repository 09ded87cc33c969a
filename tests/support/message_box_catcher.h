// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

namespace pelloran::test {

// Dismisses the next information box (any QMessageBox that becomes the active modal widget)
// with its OK button and records what it showed. Create it before the code that shows the box;
// the box's own event loop runs the catcher's timer.
class MessageBoxCatcher {
  public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;  // how many buttons the box had
        bool okButton = false;
        bool modal = false;
        QWidget* parent = nullptr;
    };

    MessageBoxCatcher();

    // What the caught box showed; empty while none was caught.
    const std::optional<Seen>& seen() const { return seen_; }

    // Serves events until a box was caught or `limit` has passed; returns whether one was.
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10));

  private:
    void poll();

    QTimer timer_;
    std::optional<Seen> seen_;
};

}  // namespace pelloran::test
