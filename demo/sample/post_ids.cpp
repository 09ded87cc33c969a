// SPDX-License-Identifier: Apache-2.0
#include "demo/sample/post_ids.h"

#include <cstdio>
#include <ctime>

namespace sample {
namespace {

constexpr std::int64_t kEpochMs = 1288834974657;
// The bits between the time and the sequence name the machine that made the id.
constexpr std::uint64_t kMachine = 0x15;

}  // namespace

std::uint64_t postId(Clock::time_point when, std::uint32_t sequence) {
    const std::int64_t ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const auto since = static_cast<std::uint64_t>(ms > kEpochMs ? ms - kEpochMs : 0);
    return (since << 22) | (kMachine << 12) | (sequence & 0xFFFU);
}

std::string isoTime(Clock::time_point when) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(ms % 1000));
    return text;
}

}  // namespace sample
