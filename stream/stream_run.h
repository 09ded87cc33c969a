// SPDX-License-Identifier: Apache-2.0
#pragma once

// The stream page's run: from a Run while none of the page's streams runs to Stop; every Run
// meanwhile adds its stream to it. Over API v2 it counts what the app's connection reads for its
// streams (twitter/read_tally.h), and it reads the project's usage in its billing cycle from the
// service (usage_watch.h): once the run is known to be over v2 (at Run, or when its stream
// switches), then every usage interval while a stream runs. A reading that fails leaves the
// figure out and says why on standard error, once per run; Stop writes the run's counts there.
// When the run's first reading finds 90% of the cap or more read, an information box says so,
// once per process; the run goes on. Over v1.1 nothing is counted, asked or written.

#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "stream/usage_watch.h"
#include "twitter/auth.h"
#include "twitter/project_usage.h"
#include "twitter/read_tally.h"
#include "twitter/service_context.h"
#include "twitter/stream_options.h"

namespace pelloran {

// GUI thread only.
class StreamRun {
  public:
    static StreamRun& get();

    // Behind Run: a new run after Stop or when none of the page's streams runs any more
    // (`othersRunning` false), whose streams use `credentials` and `options`; the tally the Run's
    // stream counts in. A new run over v2 reads the usage at once.
    std::shared_ptr<twitter::ReadTally> join(bool othersRunning, const twitter::Auth& credentials,
                                             const twitter::StreamOptions& options);

    // A stream of the run has switched to v2: the run's first reading, unless it had one.
    void switchedToV2();

    // True once the run's streams speak v2 (the stream family has switched).
    bool overV2() const;
    twitter::ReadCounts counts() const;
    // The project's usage as the run's last reading found it; nothing before one, or when it
    // failed.
    const std::optional<twitter::ProjectUsage>& projectUsage() const { return usage_; }

    // Behind Stop: no more readings; over v2, one line on standard error with what the run read.
    // Once per run.
    void end();

  private:
    StreamRun() = default;
    // A reading now, unless one is under way; the next comes an interval later.
    void readUsage();
    void heard(const UsageWatch::Outcome& outcome);

    std::uint64_t run_ = 0;  // runs so far: tells a reading of an earlier run
    std::shared_ptr<twitter::ReadTally> tally_ = std::make_shared<twitter::ReadTally>();
    std::optional<twitter::Auth> auth_;
    twitter::StreamOptions options_;  // the run's, but for their context:
    // Not held: a context outlives its streams by the hands of those who made it (the process's
    // never ends; a test's ends with the test).
    std::weak_ptr<twitter::ServiceContext> context_;
    bool ended_ = true;
    bool asked_ = false;        // the run has asked for a reading
    bool heardFirst_ = false;   // the run's first reading has come back
    bool failureTold_ = false;  // a failed reading's line is written
    std::optional<twitter::ProjectUsage> usage_;
    QTimer* interval_ = nullptr;  // between readings; made with the first run, never destroyed
};

}  // namespace pelloran
