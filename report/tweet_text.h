// SPDX-License-Identifier: Apache-2.0
#pragma once

// A record's tweet text as its author wrote it.

#include <string>
#include <string_view>

namespace report {

// Appends to `out`, as UTF-8, the text that `stored` (the tweet line after its label) stands
// for: without the JSON string's closing quote that the line keeps; its escapes as
// textio/json_text.h reads them (\n \" \/ \\ \uXXXX, a surrogate pair as one character, a lone
// surrogate as U+FFFD, a backslash that begins no escape as itself); malformed UTF-8 as U+FFFD;
// and the HTML entities &amp; &lt; &gt; that the service writes into tweet texts as & < >.
void appendTweetText(std::string_view stored, std::string& out);

inline std::string tweetText(std::string_view stored) {
    std::string out;
    appendTweetText(stored, out);
    return out;
}

}  // namespace report
