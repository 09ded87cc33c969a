// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <memory>

namespace gui {

// How postToGui wakes the GUI thread: an eventfd that posting threads write to and a socket
// notifier on the GUI thread that drains the queue when it becomes readable. Posting threads
// thus make one system call and touch no Qt object at all (the sanitizers see the hand-over
// through the queue's mutex). After each drain the notifier rests for a frame: work that keeps
// coming is taken at most once a frame, and a stream's window changes merge meanwhile instead
// of being shown (and painted) one by one. Create one on the GUI thread, after the application
// object.
class GuiWakeUp : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kFrame{8};

    GuiWakeUp();
    ~GuiWakeUp() override;
    GuiWakeUp(const GuiWakeUp&) = delete;
    GuiWakeUp& operator=(const GuiWakeUp&) = delete;

  private:
    void woken();

    int fd_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer rest_;  // the notifier's rest after a drain
};

// Wakes the GUI thread if a GuiWakeUp exists; otherwise the work waits for drainGuiQueue.
void wakeGui();

}  // namespace gui
