// SPDX-License-Identifier: Apache-2.0
#pragma once

// The stream page's status line: what the page's streams are doing, in plain words, from their
// events (twitter/stream_events.h). It says that a stream connected and over which API, what it
// waits for, counting the wait down, and that it gave up; an event goes when the next post is
// stored, and at Stop.
// With several streams open it shows the latest event of any of them: over v2 they share one
// connection and so hear the same events.
// Over v2, whenever no event shows, it shows the run's reading (stream_run.h, usage_words.h),
// brought up to date once a second while the run lasts: the message path only counts.

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "twitter/stream_events.h"

namespace pelloran {

// The events of every stream the stream page opens. Called on the stream's thread: a stream
// that gives up for good says so once, through the failure report and its box; each event
// reaches the status line as queued work on the GUI thread, in order.
std::shared_ptr<twitter::StreamEvents> pageStreamEvents();

// The status line's state. GUI thread only.
class StreamStatus {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static StreamStatus& get();

    // `label` shows the status from now on, empty at first (a new stream page).
    void bind(QLabel* label);

    // Shows what `event` says; a wait of a second or more counts down once a second.
    void show(const twitter::StreamEvent& event);

    // A post was stored: the event the line shows goes. Costs a flag's look when it shows none.
    void postStored() {
        if (shown_) {
            clearEvent();
        }
    }

    // A Run has added a stream to the page's run: the reading is kept up to date from now on.
    void runStarted();

    // Stop has ended every stream: no event, and the run's last reading (nothing over v1.1).
    void clear();

    // One step of the count-down (the timer's, once a second while a wait lasts).
    void tick();
    bool counting() const { return timer_ && timer_->isActive(); }

    // Tests set the clock that the count-down reads.
    void setClock(Clock clock) { clock_ = std::move(clock); }

  private:
    // Shows an event's text; an empty one shows the reading instead.
    void set(const QString& text);
    void display(const QString& text);
    void showWait();
    void clearEvent();
    void showReading();

    QPointer<QLabel> label_;
    QPointer<QTimer> timer_;    // the label's child
    QPointer<QTimer> reading_;  // likewise: once a second while a run lasts
    bool shown_ = false;        // an event shows
    QString waitReason_;        // while counting down: what the wait is for
    std::chrono::steady_clock::time_point waitEnd_;
    Clock clock_ = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace pelloran
