// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the report makes of a record file's end: the stream's own judgement of it
// (records/torn_record.h), asked here and nowhere else in the report.

#include <cstddef>
#include <string_view>

namespace report {

enum class TailFate {
    kept,       // no record cut short after the last whole one: what follows it is read as it is
    completed,  // a record whose lines are all there but for their ends: it counts
    cut,        // the start of a record that stops before the end of its class word: left out
};

struct TailJudgement {
    TailFate fate = TailFate::kept;
    std::size_t bytes = 0;  // how many bytes at the end the fate is about (0 when kept)
};

// The judgement of `end`, the last bytes of a record file (at most records/torn_record.h's
// window; `fromFileStart` when they are all of it).
TailJudgement judgeTail(std::string_view end, bool fromFileStart);

}  // namespace report
