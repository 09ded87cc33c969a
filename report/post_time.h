// SPDX-License-Identifier: Apache-2.0
#pragma once

// When a post was made, from its id: since November 2010 the service's ids begin with the
// milliseconds since its own epoch (the top bits above a 22-bit machine and sequence part).

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace report {

// The last id given before ids began to carry their time; it and every smaller id carry none.
inline constexpr std::uint64_t kLastIdWithoutTime = 29'700'859'247;
// The service's epoch, in milliseconds since the Unix epoch.
inline constexpr std::int64_t kIdEpochMs = 1'288'834'974'657;

// Milliseconds since the Unix epoch at which the post with the decimal id `statusId` was made:
// (id >> 22) + kIdEpochMs; nothing for an id that carries no time (kLastIdWithoutTime or less,
// or more than 64 bits hold).
std::optional<std::int64_t> postTimeMs(std::string_view statusId);

// ISO 8601 in UTC to the millisecond, as "2020-12-21T22:15:44.123Z"; `ms` since the Unix epoch,
// of a year from 0 to 9999.
void appendIsoUtc(std::int64_t ms, std::string& out);

// The same for many times in a row: a day's date is worked out once for all its times.
class IsoUtcWriter {
  public:
    void append(std::int64_t ms, std::string& out);

  private:
    std::int64_t day_ = std::numeric_limits<std::int64_t>::min();
    char text_[25] = "0000-00-00T00:00:00.000Z";
};

}  // namespace report
