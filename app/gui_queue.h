#pragma once

#include <functional>

namespace pelloran {

// Has `work` carried out on the GUI thread, after everything posted before it, from any thread.
// The work travels through our own locked queue (not inside Qt's event), so the hand-over is
// visible to ThreadSanitizer; Qt only gets a wake-up call.
void postToGui(std::function<void()> work);

// Runs whatever is queued now, on the GUI thread (tests use it to settle the queue).
void drainGuiQueue();

}  // namespace pelloran
