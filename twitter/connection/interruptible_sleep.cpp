// SPDX-License-Identifier: Apache-2.0
#include "twitter/connection/interruptible_sleep.h"

namespace twitter {

bool InterruptibleSleep::operator()(std::chrono::milliseconds wait,
                                    const std::function<bool()>& cancelled,
                                    const StreamSleep& seam) {
    if (seam)
        return seam(wait, cancelled);
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, wait, cancelled);
}

void InterruptibleSleep::wake() {
    // Taken and let go, so that a sleeper between its look at `cancelled` and its wait cannot
    // miss the notification.
    { const std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

}  // namespace twitter
