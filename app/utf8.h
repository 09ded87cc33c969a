#pragma once

#include <cstddef>
#include <string_view>

namespace pelloran {

// Strict UTF-8: the offset of the first byte that does not begin a well-formed sequence
// (overlong forms, surrogates, values above U+10FFFF and cut-off sequences are not), or
// std::string_view::npos when all of `text` is well formed.
std::size_t firstInvalidUtf8(std::string_view text);

// `text` (well-formed UTF-8) without its trailing white space: every character with the Unicode
// White_Space property and the separators U+001C to U+001F.
std::string_view trimTrailingWhiteSpace(std::string_view text);

}  // namespace pelloran
