// SPDX-License-Identifier: Apache-2.0
#pragma once

// The six lines of a stream record, as the stream job writes them and as every reader of a record
// file reads them back: the user, tweet, link and class lines, then two empty lines.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace pelloran {

inline constexpr std::string_view kUserLabel = "Twitter Username: ";
inline constexpr std::string_view kTweetLabel = "Tweet: ";
inline constexpr std::string_view kLinkLabel = "Link: ";

// The class lines, in the order positive, neutral, negative ("Postive" is how the file spells it).
inline constexpr std::string_view kPositiveLine = "Sentiment: Postive";
inline constexpr std::string_view kNeutralLine = "Sentiment: Neutral";
inline constexpr std::string_view kNegativeLine = "Sentiment: Negative";
inline constexpr std::array<std::string_view, 3> kClassLines = {kPositiveLine, kNeutralLine,
                                                                kNegativeLine};

inline constexpr std::size_t kRecordLines = 6;

// The service's public web site; every link to a stored tweet starts with it.
inline constexpr std::string_view kLinkBase = "https://twitter.com/";

// kLinkBase + user + "/status/" + status_id, the fields exactly as cut.
std::string linkToTweet(std::string_view user, std::string_view status_id);

}  // namespace pelloran
