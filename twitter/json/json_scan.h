// SPDX-License-Identifier: Apache-2.0
#pragma once

// Just enough JSON scanning to take a timeline page apart without decoding it. A strict parser
// rejects a whole page for one bad string (a lone surrogate escape in one status), so the page is
// split into its elements' raw texts here, and each element's id_str is read from the raw text.

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twitter {

// Just past the quote that closes the JSON string whose content starts at s[from] (its opening
// quote is s[from - 1]), or npos when the string is not closed. memchr finds each candidate quote;
// one after an odd run of backslashes is escaped. Inline: the stream's hot path calls it for
// every string of every message.
inline std::size_t endOfJsonString(std::string_view s, std::size_t from) {
    while (from < s.size()) {
        const void* hit = std::memchr(s.data() + from, '"', s.size() - from);
        if (hit == nullptr)
            break;
        const auto quote = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
        std::size_t backslashes = 0;
        while (s[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote + 1;
        from = quote + 1;
    }
    return std::string_view::npos;
}

// The raw texts of the elements of a top-level JSON array, in order, without the white space
// around them. Throws std::invalid_argument when the text is not an array or is cut short.
std::vector<std::string_view> splitJsonArray(std::string_view array);

// The raw (still escaped) value of the string member `key` of a JSON object's top level, or
// nothing when the object has no such member or it is not a string.
std::optional<std::string_view> topLevelStringMember(std::string_view object, std::string_view key);

// The JSON text with every \u escape of a lone UTF-16 surrogate replaced by \ufffd; escapes of
// proper surrogate pairs and everything else stay as they are (escapes read by
// textio/json_text.h). The answers' one reader (answers/answer.h) guards every text it parses
// with it.
std::string replaceLoneSurrogates(std::string_view json);

}  // namespace twitter
