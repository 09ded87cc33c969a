// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the report shows of a record file at one moment, as plain values: made where the file is
// read and handed whole to whoever shows it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "report/stored_record.h"
#include "report/time_histogram.h"
#include "report/top_counts.h"

namespace report {

// How far the reading of the file has come.
enum class ReadState {
    reading,    // the first pass is under way
    following,  // read to its end, and watched for what is added
    gone,       // it was read, and then its name left (what was read is still shown)
};

struct ReportSnapshot {
    std::uint64_t records = 0;
    std::array<std::uint64_t, kClasses> totals{};  // by class
    std::uint64_t timeUnknown = 0;                 // posts whose ids carry no time
    std::int64_t bucketMinutes = 1;
    std::vector<TimeBucket> buckets;  // by local wall-clock time
    std::vector<TopEntry> accounts;   // the ten with most posts
    std::vector<TopEntry> hashtags;   // the ten in most posts, without their '#'
    std::uint64_t skippedLines = 0;
    std::uint64_t tornBytes = 0;  // a record cut short at the end, left out

    ReadState state = ReadState::reading;
    std::uint64_t bytesRead = 0;
    std::uint64_t fileSize = 0;
    std::uint64_t generation = 0;    // counts up each time the file is read again from its start
    bool utf8 = true;                // every byte read so far is UTF-8 text
    std::uint64_t firstNotUtf8 = 0;  // the offset of the first byte that is not, when !utf8
};

}  // namespace report
