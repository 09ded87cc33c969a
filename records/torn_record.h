// SPDX-License-Identifier: Apache-2.0
#pragma once

// The end of a record file that a killed run left inside a record: Linux may stop a write to a
// regular file between page-sized pieces when the process is killed, leaving the start of a
// record with no end. Judged from the file's end alone, so that a big file is not read.

#include <cstddef>
#include <string_view>

namespace pelloran {

// How much of the file's end is read to judge it: a record and the start of the next, however
// long the tweet, fit in it many times over.
inline constexpr std::size_t kTornRecordWindow = std::size_t{256} << 10;

// The number of bytes at the end of `end` (the last bytes of a record file; `fromFileStart`
// when they are all of it) that are the start of a record cut short right after a whole record;
// 0 when there are none, also when the file does not end in records written as the message
// handler writes them. Lines may end in LF or CR LF; the tweet line may hold any UTF-8 text
// (escapes included) and be cut inside a character.
std::size_t tornRecordLength(std::string_view end, bool fromFileStart);

}  // namespace pelloran
