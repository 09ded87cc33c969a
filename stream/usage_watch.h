// SPDX-License-Identifier: Apache-2.0
#pragma once

// Reads the project's usage (twitter/project_usage.h) for the stream page on a thread of its own,
// one reading at a time, so that no answer, however slow, holds a stream or the window. Nothing
// of a stream's own connecting waits for it.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "twitter/auth.h"
#include "twitter/project_usage.h"
#include "twitter/stream_options.h"

namespace pelloran {

class UsageWatch {
  public:
    // A reading's outcome: the usage, or why there is none, in words for a person.
    struct Outcome {
        std::uint64_t run = 0;  // as read() was given it
        std::optional<twitter::ProjectUsage> usage;
        std::string failure;
    };
    using Done = std::function<void(const Outcome&)>;

    // The process's; never destroyed (its thread may be in a request while the process ends).
    static UsageWatch& get();

    // Starts one reading for `run` unless one is under way (false then); `done` hears its outcome
    // as queued work on the GUI thread. The request goes where `options` say, with their
    // context's bearer token, and gives up after options.usageTimeout.
    bool read(std::uint64_t run, const twitter::Auth& auth, const twitter::StreamOptions& options,
              Done done);

    // Cuts the reading under way short; its outcome is not told.
    void cancel();

    // True while a reading is under way (tests wait for it to end).
    bool busy() const;

  private:
    struct Job {
        std::uint64_t run = 0;
        twitter::Auth auth{"", ""};
        twitter::StreamOptions options;
        Done done;
    };

    UsageWatch() = default;
    void work();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Job> job_;  // waiting for the thread
    bool busy_ = false;       // from read() until the outcome is handed on
    bool cancelled_ = false;  // the reading under way is not wanted
    std::thread thread_;      // started with the first reading
};

}  // namespace pelloran
