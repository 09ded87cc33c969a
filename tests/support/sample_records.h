// SPDX-License-Identifier: Apache-2.0
#pragma once

// Record files that look like what a stream of a busy hashtag stores over a few hours, made up
// here (names and texts of our own): for the report's picture and its benchmark. Posts come at
// random with a mean pace, from a few dozen accounts of whom some post far more, their texts
// JSON-escaped as the service sends them (curly quotes, emoji, line feeds), and the mood moves:
// cheerful at first, sour in the middle, cheerful again at the end.

#include <cstdint>
#include <string>

namespace fake {

class SampleRecords {
  public:
    // Posts from `startMs` (milliseconds since the Unix epoch) over `spanMs`, `perMinute` a
    // minute on the average; the same seed gives the same records.
    SampleRecords(std::int64_t startMs, std::int64_t spanMs, double perMinute,
                  std::uint64_t seed = 1);

    // Appends the next record, as the stream job writes it; after the span it starts again
    // from its start, later ids and all.
    void append(std::string& out);

  private:
    std::uint64_t next();

    std::int64_t startMs_;
    std::int64_t spanMs_;
    double meanGapMs_;
    std::uint64_t state_;
    std::int64_t atMs_;
    std::int64_t laps_ = 0;
    std::uint64_t sequence_ = 0;
};

}  // namespace fake
