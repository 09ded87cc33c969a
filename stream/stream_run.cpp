// SPDX-License-Identifier: Apache-2.0
#include "stream/stream_run.h"

#include <utility>

#include "textio/console.h"

namespace pelloran {

StreamRun& StreamRun::get() {
    // Never destroyed, as the status line that reads it.
    static StreamRun* const run = new StreamRun;
    return *run;
}

std::shared_ptr<twitter::ReadTally> StreamRun::join(
    bool othersRunning, std::shared_ptr<twitter::ServiceContext> context) {
    if (ended_ || !othersRunning) {
        tally_ = std::make_shared<twitter::ReadTally>();
        context_ = context ? std::move(context) : twitter::ServiceContext::process();
        ended_ = false;
    }
    return tally_;
}

bool StreamRun::overV2() const {
    return context_ && context_->usesV2(twitter::ServiceContext::Family::Stream);
}

twitter::ReadCounts StreamRun::counts() const {
    return tally_->counts();
}

void StreamRun::end() {
    if (ended_) {
        return;
    }
    ended_ = true;
    if (overV2()) {
        textio::consoleErrorLine("Tweet Stream: this run read " + twitter::readWords(counts()) +
                                 " over API v2 (the service charges each at most once a day)");
    }
}

}  // namespace pelloran
