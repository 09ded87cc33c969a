// SPDX-License-Identifier: Apache-2.0
#include "twitter/stream.h"

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "twitter/connection/stream_worker.h"

namespace twitter {
namespace {

// How long disconnect waits for the stream's thread before leaving it to end by itself.
constexpr std::chrono::milliseconds kEndWait{500};

}  // namespace

struct Stream::Impl {
    std::shared_ptr<StreamWorker> worker;
    std::mutex threadMutex;  // filter, disconnect and the destructor may race for the thread
    std::thread thread;
    bool filtered = false;

    // Asks the worker to end and lets go of its thread: joined when it ends within kEndWait,
    // otherwise left to end by itself (it holds the worker, which holds all it uses).
    void end() {
        worker->requestStop();
        if (worker->onOwnThread()) {
            std::lock_guard lock(threadMutex);
            if (thread.joinable())
                thread.detach();
            return;
        }
        std::lock_guard lock(threadMutex);
        if (!thread.joinable())
            return;
        if (worker->waitEnded(kEndWait)) {
            thread.join();
        } else {
            thread.detach();
        }
    }
};

Stream::Stream(const Auth& auth, std::shared_ptr<StreamListener> listener, StreamOptions options)
    : impl_(std::make_unique<Impl>()) {
    if (!listener)
        throw std::invalid_argument("a stream needs a listener");
    impl_->worker = std::make_shared<StreamWorker>(auth, std::move(listener), std::move(options));
}

Stream::~Stream() {
    impl_->end();
}

void Stream::filter(std::vector<std::string> track) {
    std::string phrases;
    for (const std::string& phrase : track) {
        if (!phrases.empty())
            phrases += ',';
        phrases += phrase;
    }
    std::lock_guard lock(impl_->threadMutex);
    if (impl_->filtered)
        throw std::logic_error("a stream is filtered once");
    impl_->filtered = true;
    if (impl_->worker->stopRequested())
        return;
    // Set before the thread starts, which clears it when it ends.
    impl_->worker->running.store(true, std::memory_order_release);
    try {
        impl_->thread = std::thread(
            [worker = impl_->worker, phrases = std::move(phrases)] { worker->run(phrases); });
    } catch (...) {
        impl_->worker->running.store(false, std::memory_order_release);
        throw;
    }
}

void Stream::disconnect() {
    impl_->end();
}

bool Stream::running() const {
    return impl_->worker->running.load(std::memory_order_acquire);
}

}  // namespace twitter
