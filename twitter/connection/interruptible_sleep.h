// SPDX-License-Identifier: Apache-2.0
#pragma once

// The stream client's one back-off sleep: it ends when the wait runs out or as soon as what it
// waits on is cancelled, from any thread.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "twitter/stream_options.h"

namespace twitter {

class InterruptibleSleep {
  public:
    // Sleeps `wait` on the calling thread; false when `cancelled` turned true first. With `seam`
    // set, the seam sleeps instead (tests).
    bool operator()(std::chrono::milliseconds wait, const std::function<bool()>& cancelled,
                    const StreamSleep& seam = {});

    // Call after changing what `cancelled` reads, from any thread: the sleep looks again.
    void wake();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace twitter
