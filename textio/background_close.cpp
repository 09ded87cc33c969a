// SPDX-License-Identifier: Apache-2.0
#include "textio/background_close.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace textio {
namespace {

class Closer {
  public:
    static Closer& get() {
        static Closer closer;
        return closer;
    }

    void add(UniqueFd fd) {
        if (forkedAway()) {
            return;  // closed here
        }
        {
            const std::lock_guard lock(mutex_);
            waiting_.push_back(std::move(fd));
            startOnce();
        }
        changed_.notify_all();
    }

    void waitUntilIdle() {
        if (forkedAway()) {
            return;  // this process has closed everything itself
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_.empty() && !closing_; });
    }

    ~Closer() {
        if (forkedAway()) {
            thread_.detach();  // only a copy of the parent's handle: there is no thread to join
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    Closer(const Closer&) = delete;
    Closer& operator=(const Closer&) = delete;

  private:
    Closer() = default;

    // Whether this is a child forked after the thread started, so that it has no closing thread
    // (nor a lock in a state it can trust): such a process closes its files at once.
    bool forkedAway() const {
        const pid_t owner = owner_.load();
        return owner != 0 && owner != ::getpid();
    }

    // Started with the first file: a process that gives none has no such thread.
    void startOnce() {
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
            owner_ = ::getpid();
        }
    }

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return !waiting_.empty() || ending_; });
            if (waiting_.empty()) {
                return;  // ending, with nothing left to close
            }
            UniqueFd fd = std::move(waiting_.front());
            waiting_.pop_front();
            closing_ = true;
            lock.unlock();
            fd = UniqueFd();
            lock.lock();
            closing_ = false;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<UniqueFd> waiting_;
    bool closing_ = false;
    bool ending_ = false;
    std::thread thread_;
    std::atomic<pid_t> owner_{0};  // the process the thread runs in
};

}  // namespace

void closeInBackground(UniqueFd fd) {
    if (fd) {
        Closer::get().add(std::move(fd));
    }
}

void waitForBackgroundCloses() {
    Closer::get().waitUntilIdle();
}

}  // namespace textio
