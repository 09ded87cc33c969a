// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string_view>

namespace sentiment {

// Turns text as the program receives it (cut from raw JSON: escapes left in, one trailing
// double quote) into the plain text the rules score. JSON escapes become
// the characters they stand for, the HTML entities &amp; &lt; &gt; of tweet texts their
// characters, typographic apostrophes, quotes and ellipses their ASCII forms, Unicode spaces a
// blank, sentiment-bearing emoji their description words and other pictographs a blank.
// Text is read as textio/json_text.h reads JSON string content: a backslash that begins no escape
// stays, malformed UTF-8 and lone surrogate escapes become U+FFFD. Already plain, well-formed text
// comes out as it went in, apart from the same character folding.
//
// Writes to `buffer`, which must hold normalizedCapacity(raw.size()) bytes, and returns the
// length of the normalised text; the buffer has at least 2 × word_bytes::kPadding bytes to
// spare after it.
std::size_t normalizeText(std::string_view raw, char* buffer) noexcept;

// No input byte becomes more than this many (an emoji's four bytes its description words).
inline constexpr std::size_t kMaxGrowthPerByte = 9;
std::size_t normalizedCapacity(std::size_t rawSize) noexcept;

}  // namespace sentiment
