// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "textio/console.h"

namespace pelloran::test {

// Records every line the program writes to standard output and standard error while it lives
// (the lines still reach the real streams). Thread-safe; one at a time.
class ConsoleRecorder {
  public:
    ConsoleRecorder();
    ~ConsoleRecorder();
    ConsoleRecorder(const ConsoleRecorder&) = delete;
    ConsoleRecorder& operator=(const ConsoleRecorder&) = delete;

    std::vector<std::string> out() const;
    std::vector<std::string> err() const;
    // The standard error lines that hold `text`, in order.
    std::vector<std::string> errWith(std::string_view text) const;

    // Waits (bounded) until `done(out lines)` holds; returns whether it did.
    bool waitOut(const std::function<bool(const std::vector<std::string>&)>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> out_;
    std::vector<std::string> err_;
};

}  // namespace pelloran::test
