// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <string>

namespace gui {

// The window's side of a failure report: a modal warning box (warning icon, a title naming the
// job, the report, one OK button) over the main window. Returns once the user has dismissed it;
// the GUI thread serves events meanwhile. GUI thread only.
void showFailure(const QString& job, const QString& report);

// One kind of failure that may be reported from any thread, many times over (a stream failing on
// each message). Each report travels to the GUI thread as queued work and shows a box there that
// does not block the queue; while one box of the kind waits or is shown, further reports of the
// kind show none (standard error has each of them already), so boxes never pile up.
class FailureBoxes {
  public:
    explicit FailureBoxes(QString job);

    // Safe from any thread; returns at once.
    void post(std::string report) const;

    // Whether a box of this kind is waiting or shown.
    bool busy() const { return state_->busy.load(); }

  private:
    struct State {
        QString job;
        std::atomic<bool> busy{false};
    };
    std::shared_ptr<State> state_;  // shared with the queued work, which may outlive this
};

}  // namespace gui
