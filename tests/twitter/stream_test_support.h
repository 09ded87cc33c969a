// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the stream tests share: a listener that keeps every message, an observer that keeps
// every event, an injected back-off sleep that records its waits, and a bounded wait for a
// condition.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "twitter/stream.h"

namespace twitter {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Re-checks cond until it holds or the time is up.
inline bool eventually(const std::function<bool()>& cond, milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Keeps every message; an optional hook (set before filter) answers for it.
class RecordingListener : public StreamListener {
  public:
    using Hook = std::function<std::optional<bool>(std::string_view)>;

    std::optional<bool> on_data(std::string_view raw) override {
        {
            std::lock_guard lock(mutex_);
            messages_.emplace_back(raw);
        }
        changed_.notify_all();
        return hook ? hook(raw) : std::optional<bool>(true);
    }

    std::vector<std::string> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

    bool waitForCount(std::size_t n, milliseconds timeout = 10s) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return messages_.size() >= n; });
    }

    Hook hook;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> messages_;
};

// Keeps every event a stream tells.
class RecordingEvents : public StreamEvents {
  public:
    void on_event(const StreamEvent& event) override {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
        }
        changed_.notify_all();
    }

    std::vector<StreamEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    // The reports of the StreamGaveUp events, in order.
    std::vector<std::string> gaveUp() const {
        std::vector<std::string> out;
        for (const StreamEvent& e : events()) {
            if (const auto* g = std::get_if<StreamGaveUp>(&e))
                out.push_back(g->what);
        }
        return out;
    }

    bool waitFor(const std::function<bool(const std::vector<StreamEvent>&)>& done,
                 milliseconds timeout = 10s) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return done(events_); });
    }

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<StreamEvent> events_;
};

// The injected back-off sleep: records each wait and returns at once, or (blocking) holds the
// stream in its wait until the stream cancels it.
class RecordingSleep {
  public:
    explicit RecordingSleep(bool blocking = false) : blocking_(blocking) {}

    bool operator()(milliseconds wait, const std::function<bool()>& cancelled) {
        {
            std::lock_guard lock(mutex_);
            waits_.push_back(wait.count());
        }
        changed_.notify_all();
        if (!blocking_)
            return true;
        while (!cancelled())
            std::this_thread::sleep_for(1ms);
        return false;
    }

    std::vector<long long> waits() const {
        std::lock_guard lock(mutex_);
        return waits_;
    }

    bool waitForCount(std::size_t n, milliseconds timeout = 10s) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return waits_.size() >= n; });
    }

  private:
    bool blocking_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<long long> waits_;
};

}  // namespace twitter
