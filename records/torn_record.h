// SPDX-License-Identifier: Apache-2.0
#pragma once

// The end of a record file that a killed run left inside a record: Linux may stop a write to a
// regular file between page-sized pieces when the process is killed, leaving the start of a
// record with no end. Judged from the file's end alone, so that a big file is not read.

#include <cstddef>
#include <string>
#include <string_view>

namespace pelloran {

// How much of the file's end is read to judge it: a record and the start of the next, however
// long the tweet, fit in it many times over.
inline constexpr std::size_t kTornRecordWindow = std::size_t{256} << 10;

// What to do with the end of a record file, so that it ends in whole records and keeps all that
// can be kept.
struct RecordEndVerdict {
    enum class Mend {
        Keep,      // whole records, or an end that is no record cut short after a whole one
        Complete,  // a record that lacks only line ends: append `completion`
        Cut,       // the start of a record that cannot be completed: cut off its `cut` bytes
    };
    Mend mend = Mend::Keep;
    // Complete: the line ends the last record lacks (the class line's end and the two empty
    // lines, or what is missing of them), in the LF or CR LF of its own lines.
    std::string completion;
    // Cut: the bytes at the end, from the start of the record cut short.
    std::size_t cut = 0;

    bool operator==(const RecordEndVerdict&) const = default;
};

// The verdict on `end`, the last bytes of a record file (`fromFileStart` when they are all of
// it). Only the start of a record cut short right after a whole record is mended: it is
// completed when its user, tweet and link lines are whole and its class line holds a whole class
// word, and cut off otherwise. Any other end is kept, also one that does not end in records
// written as the message handler writes them. Lines may end in LF or CR LF; the tweet line may
// hold any UTF-8 text (escapes included) and be cut inside a character. A reader of a whole file
// counts a completed record and leaves a cut one out.
RecordEndVerdict judgeRecordEnd(std::string_view end, bool fromFileStart);

}  // namespace pelloran
