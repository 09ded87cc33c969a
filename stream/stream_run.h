// SPDX-License-Identifier: Apache-2.0
#pragma once

// The stream page's run: from a Run while none of the page's streams runs to Stop; every Run
// meanwhile adds its stream to it. Over API v2 it counts what the app's connection reads for its
// streams (twitter/read_tally.h); Stop writes the counts on standard error. Over v1.1 nothing is
// counted or written.

#include <memory>

#include "twitter/read_tally.h"
#include "twitter/service_context.h"

namespace pelloran {

// GUI thread only.
class StreamRun {
  public:
    static StreamRun& get();

    // Behind Run: a new run after Stop or when none of the page's streams runs any more
    // (`othersRunning` false), whose streams speak to the service as `context` says (empty: the
    // process's); the tally the Run's stream counts in.
    std::shared_ptr<twitter::ReadTally> join(bool othersRunning,
                                             std::shared_ptr<twitter::ServiceContext> context);

    // True once the run's streams speak v2 (the stream family has switched).
    bool overV2() const;
    twitter::ReadCounts counts() const;

    // Behind Stop: over v2, one line on standard error with what the run read; once per run.
    void end();

  private:
    std::shared_ptr<twitter::ReadTally> tally_ = std::make_shared<twitter::ReadTally>();
    std::shared_ptr<twitter::ServiceContext> context_;
    bool ended_ = true;
};

}  // namespace pelloran
