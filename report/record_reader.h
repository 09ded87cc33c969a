// SPDX-License-Identifier: Apache-2.0
#pragma once

// The stream record file read in one pass from bytes fed in pieces, however the pieces cut its
// lines: each six-line record (records/record_format.h) is handed over as its class line ends.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "report/stored_record.h"

namespace report {

// A line longer than this is no part of a record (a tweet's line, escapes and all, is a few
// kilobytes at most); its bytes are not kept, so memory stays bounded by it.
inline constexpr std::size_t kLongestLine = std::size_t{1} << 20;

// Lines end in LF or CR LF. A record is the user line ("Twitter Username: " and a name), the
// tweet line ("Tweet: " and the text), the link to that user's post with a decimal id, a class
// line and, belonging to it, up to two empty lines. A line that is no part of a record is
// skipped and counted, and a record begun and broken off by another line is skipped line by line;
// the line that broke it may begin the next. The file's end is judged as the stream judges it
// (report/tail_judgement.h) at endOfData.
class RecordReader {
  public:
    using Sink = std::function<void(const StoredRecord&)>;

    // `sink` gets every record, in order; the views it gets are valid only during the call.
    explicit RecordReader(Sink sink);

    void feed(std::string_view bytes);

    // The bytes fed so far are all there is, for now: a record at the end that lacks only its
    // line ends is handed over (and stays counted, whatever follows), the start of one cut
    // short after a whole record is left out (tornBytes), and any other unfinished lines count
    // as skipped. More may be fed after it, as a file that grows is read: what is left out or
    // skipped at the end is then read again with what follows.
    void endOfData();

    std::uint64_t records() const { return records_; }
    // Lines that are no part of a record, with those at the end as endOfData judged them.
    std::uint64_t skippedLines() const { return skipped_ + endSkipped_; }
    // The start of a record cut short at the end, left out, as endOfData judged it.
    std::uint64_t tornBytes() const { return endTorn_; }
    std::uint64_t bytesFed() const { return fed_; }

  private:
    // A line of the record begun, kept until its class line comes.
    struct Held {
        std::string owned;      // its bytes, once the piece it came in is gone
        std::string_view text;  // after its label
        bool inPiece = false;   // `text` points into the piece being fed
    };

    void rememberEnd(std::string_view bytes);
    void appendPartial(std::string_view piece);
    void takeLine(std::string_view line, std::uint64_t start, bool fromPartial);
    bool matches(std::string_view line, bool fromPartial);
    void hold(std::size_t index, std::string_view text, bool fromPartial);
    void handOver(Sentiment sentiment);
    void keepHeldLines();

    Sink sink_;
    std::array<Held, 3> held_;  // user, tweet and link of the record begun
    std::size_t heldCount_ = 0;
    std::uint64_t recordStart_ = 0;  // offset of the record begun
    std::string partial_;            // the line the last piece ended in, no LF yet
    bool partialOverlong_ = false;   // ... longer than kLongestLine (its bytes not kept)
    std::uint64_t partialStart_ = 0;
    std::size_t emptiesOwed_ = 0;     // empty lines that still belong to the last record
    std::string_view owedClassLine_;  // a record counted at endOfData whose class line is open
    std::string end_;                 // the last bytes fed, for the judgement of the end
    std::uint64_t fed_ = 0;
    std::uint64_t records_ = 0;
    std::uint64_t skipped_ = 0;
    std::uint64_t endSkipped_ = 0;
    std::uint64_t endTorn_ = 0;
};

}  // namespace report
