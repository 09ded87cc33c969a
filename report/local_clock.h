// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <limits>

namespace report {

// The wall clock of the system's time zone (TZ, else /etc/localtime, as localtime_r reads
// them). One object per thread.
class LocalClock {
  public:
    // Seconds since 1970-01-01 00:00 as the local wall clock shows `utcSeconds`.
    std::int64_t wallSeconds(std::int64_t utcSeconds);

  private:
    // The zone's offset holds for a whole hour but for the hours in which it changes, which are
    // told apart by the offsets at the hour's two ends: asked once an hour, not once a post.
    std::int64_t cachedHour_ = std::numeric_limits<std::int64_t>::min();
    std::int64_t cachedOffset_ = 0;
};

}  // namespace report
