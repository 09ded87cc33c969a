// SPDX-License-Identifier: Apache-2.0
#pragma once

// Strict UTF-8, decoded one character at a time: the one reading of UTF-8 that the credentials,
// the record file, its text copy and the analyser share.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace textio {

// One character of UTF-8 text.
struct Utf8Char {
    char32_t codePoint = 0;
    std::size_t length = 0;  // bytes it takes; 0: not well-formed UTF-8 at this place
    bool cutShort = false;   // not well formed only because the text ends inside the character
};

// The character that begins at text[at] (at < text.size()). Overlong forms, surrogates, values
// above U+10FFFF and stray or missing continuation bytes are not well formed.
constexpr Utf8Char decodeUtf8(std::string_view text, std::size_t at) noexcept {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        return {lead, 1, false};
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;  // smallest value this length may carry (no overlong forms)
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, least = 0x10000;
    } else {
        return {};
    }
    const std::size_t present = text.size() - at < length ? text.size() - at : length;
    for (std::size_t k = 1; k < present; ++k) {
        const std::uint8_t next = byte(at + k);
        if ((next & 0xC0u) != 0x80u) {
            return {};
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    if (present < length) {
        // Cut short only if some ending could still make a character of it: "\xE0\x80" or
        // "\xF4\x90" is bad however it would go on.
        const unsigned missing = 6 * static_cast<unsigned>(length - present);
        const char32_t lowest = value << missing;
        const char32_t highest = lowest | ((char32_t{1} << missing) - 1);
        if (highest < least || lowest > 0x10FFFF || (lowest >= 0xD800 && highest <= 0xDFFF)) {
            return {};
        }
        return {0, 0, true};
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {};
    }
    return {value, length, false};
}

// The offset of the first byte that does not begin a well-formed character (a character cut off
// by the end of `text` counts), or std::string_view::npos when all of `text` is well formed.
std::size_t firstInvalidUtf8(std::string_view text);

// Every character with the Unicode White_Space property, and the separators U+001C to U+001F.
constexpr bool isWhiteSpace(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// `text` (UTF-8) without its trailing white space; bytes that do not decode are kept.
std::string_view trimTrailingWhiteSpace(std::string_view text);

}  // namespace textio
