// SPDX-License-Identifier: Apache-2.0
#include "gui/gui_queue.h"

#include "gui/gui_wake_up.h"

#include <deque>
#include <mutex>
#include <utility>

namespace gui {
namespace {

struct GuiQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
};

// Never destroyed: a stream thread may still post while the process is ending.
GuiQueue& queue() {
    static GuiQueue* const q = new GuiQueue;
    return *q;
}

std::size_t queued() {
    std::lock_guard lock(queue().mutex);
    return queue().work.size();
}

}  // namespace

void postToGui(std::function<void()> work) {
    bool wasEmpty = false;
    {
        std::lock_guard lock(queue().mutex);
        wasEmpty = queue().work.empty();
        queue().work.push_back(std::move(work));
    }
    // A burst costs one wake-up: while work waits, the drain that is due takes the rest too.
    if (wasEmpty) {
        wakeGui();
    }
}

void drainGuiQueue() {
    // Only what is queued now: work that keeps arriving while this runs waits for the next pass
    // of the event loop, so that input and paints get their turn in between.
    for (std::size_t due = queued(); due > 0; --due) {
        std::function<void()> next;
        {
            std::lock_guard lock(queue().mutex);
            if (queue().work.empty()) {
                return;  // a nested event loop in earlier work took the rest
            }
            next = std::move(queue().work.front());
            queue().work.pop_front();
        }
        // Run outside the lock: the work may post more, or open a nested event loop.
        next();
    }
    // Posts into a queue that was not empty woke nobody.
    if (queued() > 0) {
        wakeGui();
    }
}

}  // namespace gui
