// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace report {

// Items passed from one thread to another in order, at most `capacity` waiting: the giver waits
// while it is full, the taker while it is empty. Once closed, giving fails and taking gets what
// is still there, then nothing.
template <typename T>
class Handoff {
  public:
    explicit Handoff(std::size_t capacity) : capacity_(capacity) {}

    bool give(T item) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return closed_ || items_.size() < capacity_; });
        return put(std::move(item));
    }

    // Gives without waiting: false, and the item dropped, when it is full or closed.
    bool tryGive(T item) {
        const std::lock_guard lock(mutex_);
        return put(std::move(item));
    }

    std::optional<T> take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return closed_ || !items_.empty(); });
        return pop();
    }

    // An item if one is waiting, without waiting for one.
    std::optional<T> tryTake() {
        const std::lock_guard lock(mutex_);
        return pop();
    }

    void close() {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

  private:
    // Both with the lock held.
    bool put(T&& item) {
        if (closed_ || items_.size() >= capacity_) {
            return false;
        }
        items_.push_back(std::move(item));
        changed_.notify_all();
        return true;
    }
    std::optional<T> pop() {
        if (items_.empty()) {
            return std::nullopt;
        }
        std::optional<T> item(std::move(items_.front()));
        items_.pop_front();
        changed_.notify_all();
        return item;
    }

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<T> items_;
    bool closed_ = false;
};

}  // namespace report
