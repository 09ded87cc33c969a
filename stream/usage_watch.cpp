// SPDX-License-Identifier: Apache-2.0
#include "stream/usage_watch.h"

#include <exception>
#include <utility>

#include "gui/gui_queue.h"
#include "twitter/service_context.h"

namespace pelloran {

UsageWatch& UsageWatch::get() {
    static UsageWatch* const watch = new UsageWatch;
    return *watch;
}

bool UsageWatch::read(std::uint64_t run, const twitter::Auth& auth,
                      const twitter::StreamOptions& options, Done done) {
    std::lock_guard lock(mutex_);
    if (busy_) {
        return false;
    }
    busy_ = true;
    cancelled_ = false;
    Job job{run, auth, options, std::move(done)};
    job.options.events.reset();  // the stream's, none of the reading's business
    job.options.reads.reset();
    job_ = std::move(job);
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { work(); });
    }
    changed_.notify_all();
    return true;
}

void UsageWatch::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
}

bool UsageWatch::busy() const {
    std::lock_guard lock(mutex_);
    return busy_;
}

void UsageWatch::work() {
    const std::function<bool()> cancelled = [this] {
        std::lock_guard lock(mutex_);
        return cancelled_;
    };
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return job_.has_value(); });
            job = std::move(*job_);
            job_.reset();
        }
        Outcome outcome;
        outcome.run = job.run;
        try {
            outcome.usage =
                twitter::fetchProjectUsage(twitter::contextOf(job.options.context), job.auth,
                                           job.options, job.options.usageTimeout, cancelled);
        } catch (const std::exception& e) {
            outcome.failure = e.what();
        }
        std::lock_guard lock(mutex_);
        if (!cancelled_) {
            gui::postToGui(
                [done = std::move(job.done), outcome = std::move(outcome)] { done(outcome); });
        }
        busy_ = false;
    }
}

}  // namespace pelloran
