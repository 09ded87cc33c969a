// SPDX-License-Identifier: Apache-2.0
#pragma once

// One record of a stream record file as the report reads it: its fields as they stand in the
// file (the tweet text still JSON-escaped, with its closing quote) and its class.

#include <array>
#include <cstddef>
#include <string_view>

#include "records/record_format.h"

namespace report {

// The three classes, in the order of the class lines of records/record_format.h.
enum class Sentiment : std::size_t { positive = 0, neutral = 1, negative = 2 };
inline constexpr std::size_t kClasses = 3;

constexpr std::size_t indexOf(Sentiment s) noexcept {
    return static_cast<std::size_t>(s);
}

// The word a class line carries, as the file spells it ("Postive").
constexpr std::string_view storedWord(Sentiment s) noexcept {
    constexpr std::string_view kPrefix = "Sentiment: ";
    return pelloran::kClassLines[indexOf(s)].substr(kPrefix.size());
}

// The class in plain English.
constexpr std::string_view className(Sentiment s) noexcept {
    constexpr std::array<std::string_view, kClasses> kNames = {"Positive", "Neutral", "Negative"};
    return kNames[indexOf(s)];
}

inline constexpr std::array<Sentiment, kClasses> kSentiments = {
    Sentiment::positive, Sentiment::neutral, Sentiment::negative};

// Views into the reader's bytes, valid only while the record is handed over.
struct StoredRecord {
    std::string_view user;      // the screen name
    std::string_view rawText;   // the tweet text as stored: JSON escapes, the closing quote
    std::string_view link;      // https://twitter.com/<user>/status/<id>
    std::string_view statusId;  // the digits at the link's end
    Sentiment sentiment = Sentiment::neutral;
};

}  // namespace report
