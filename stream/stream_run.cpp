// SPDX-License-Identifier: Apache-2.0
#include "stream/stream_run.h"

#include <algorithm>
#include <utility>

#include "app/state.h"
#include "gui/information.h"
#include "stream/get_tweets.h"
#include "stream/usage_words.h"
#include "textio/console.h"
#include "twitter/stream.h"

namespace pelloran {

StreamRun& StreamRun::get() {
    // Never destroyed, as the status line that reads it.
    static StreamRun* const run = new StreamRun;
    return *run;
}

std::shared_ptr<twitter::ReadTally> StreamRun::join(bool othersRunning,
                                                    const twitter::Auth& credentials,
                                                    const twitter::StreamOptions& options) {
    if (!ended_ && othersRunning) {
        return tally_;
    }
    ++run_;
    tally_ = std::make_shared<twitter::ReadTally>();
    auth_ = credentials;
    options_ = options;
    options_.context.reset();
    options_.events.reset();
    context_ = options.context ? options.context : twitter::ServiceContext::process();
    ended_ = false;
    asked_ = false;
    heardFirst_ = false;
    failureTold_ = false;
    usage_.reset();
    if (interval_ == nullptr) {
        interval_ = new QTimer;
        // Never before the interval is up: the endpoint's limit counts every request.
        interval_->setTimerType(Qt::PreciseTimer);
        QObject::connect(interval_, &QTimer::timeout, [this] {
            const bool streaming = std::any_of(opened_streams.begin(), opened_streams.end(),
                                               [](const auto& s) { return s->running(); });
            if (streaming && overV2()) {
                readUsage();
            }
        });
    }
    interval_->stop();
    if (overV2()) {
        readUsage();
    }
    return tally_;
}

void StreamRun::switchedToV2() {
    if (!ended_ && !asked_) {
        readUsage();
    }
}

bool StreamRun::overV2() const {
    const std::shared_ptr<twitter::ServiceContext> context = context_.lock();
    return context && context->apis().usesV2(twitter::ApiFamily::Stream);
}

twitter::ReadCounts StreamRun::counts() const {
    return tally_->counts();
}

void StreamRun::readUsage() {
    asked_ = true;
    // Restarted with each reading, so that the next is an interval away whatever asked for this.
    interval_->start(static_cast<int>(options_.usageInterval.count()));
    twitter::StreamOptions options = options_;
    options.context = context_.lock();
    if (options.context) {
        (void)UsageWatch::get().read(run_, *auth_, options,
                                     [this](const UsageWatch::Outcome& o) { heard(o); });
    }
}

void StreamRun::heard(const UsageWatch::Outcome& outcome) {
    if (outcome.run != run_ || ended_) {
        return;  // a reading of an earlier run
    }
    const bool first = !std::exchange(heardFirst_, true);
    if (!outcome.usage) {
        usage_.reset();
        if (!failureTold_) {
            failureTold_ = true;
            textio::consoleErrorLine("Tweet Stream: the project's usage this cycle is left out: " +
                                     outcome.failure);
        }
        return;
    }
    usage_ = outcome.usage;
    static bool warned = false;  // once per process
    if (const std::optional<QString> nearCap = nearCapWords(*usage_); first && nearCap && !warned) {
        warned = true;
        gui::showInformation(kStreamTitle, nearCapNotice(*nearCap));
    }
}

void StreamRun::end() {
    if (ended_) {
        return;
    }
    ended_ = true;
    if (interval_ != nullptr) {
        interval_->stop();
    }
    UsageWatch::get().cancel();
    if (overV2()) {
        textio::consoleErrorLine("Tweet Stream: this run read " + twitter::readWords(counts()) +
                                 " over API v2 (the service charges each at most once a day)");
    }
}

}  // namespace pelloran
