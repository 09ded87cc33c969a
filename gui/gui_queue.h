// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>

namespace gui {

// Has `work` carried out on the GUI thread, after everything posted before it, from any thread.
// Only a post into an empty queue wakes the GUI thread, so a burst of posts costs one wake-up.
// The work travels through our own locked queue (not inside Qt's event), so the hand-over is
// visible to ThreadSanitizer; the GUI thread only gets a payload-free wake-up (gui/gui_wake_up.h,
// which the Application creates).
void postToGui(std::function<void()> work);

// Runs whatever is queued now, in order, on the GUI thread; work posted meanwhile runs at the
// next wake-up (tests call it to settle the queue).
void drainGuiQueue();

}  // namespace gui
