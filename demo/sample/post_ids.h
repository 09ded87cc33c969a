// SPDX-License-Identifier: Apache-2.0
#pragma once

// Post ids as the service makes them: 64-bit "snowflakes" whose top bits are the milliseconds
// since 2010-11-04 01:42:54.657 UTC, so that a post's id tells its time (as every id since late
// 2010 does), and the time as v2 writes created_at.

#include <chrono>
#include <cstdint>
#include <string>

namespace sample {

using Clock = std::chrono::system_clock;

// The id of the `sequence`-th post made at `when` (the sequence's low 12 bits count).
std::uint64_t postId(Clock::time_point when, std::uint32_t sequence);

// "2018-10-10T20:19:24.123Z".
std::string isoTime(Clock::time_point when);

}  // namespace sample
