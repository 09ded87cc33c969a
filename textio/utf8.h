// SPDX-License-Identifier: Apache-2.0
#pragma once

// Strict UTF-8, decoded one character at a time: the one reading of UTF-8 that the credentials,
// the record file, its text copy, the analyser and the v2 reshaping share (the last two through
// textio/json_text.h).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace textio {

// What stands for a character that cannot be read.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One character of UTF-8 text.
struct Utf8Char {
    char32_t codePoint = kReplacementCharacter;  // U+FFFD when not well formed
    // The bytes it takes. When not well formed: the bytes that one U+FFFD stands for, the longest
    // start of a well-formed sequence there (at least 1), as the Unicode standard recommends.
    std::size_t length = 0;
    bool wellFormed = false;
    bool cutShort = false;  // not well formed only because the text ends inside the character
};

// The character that begins at text[at] (at < text.size()). Overlong forms, surrogates, values
// above U+10FFFF and stray or missing continuation bytes are not well formed. The ranges of the
// second byte that rule those out are the standard's table of well-formed sequences.
constexpr Utf8Char decodeUtf8(std::string_view text, std::size_t at) noexcept {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        return {lead, 1, true, false};
    }
    std::size_t length = 0;
    char32_t value = 0;
    std::uint8_t low = 0x80;  // the range of the byte after the lead
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;   // no overlong forms
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return {kReplacementCharacter, 1, false, false};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k == text.size()) {
            return {kReplacementCharacter, k, false, true};
        }
        const std::uint8_t next = byte(at + k);
        if (next < low || next > high) {
            return {kReplacementCharacter, k, false, false};
        }
        low = 0x80, high = 0xBF;
        value = (value << 6) | (next & 0x3Fu);
    }
    return {value, length, true, false};
}

// The UTF-8 bytes of a code point (at most U+10FFFF, not a surrogate) written at `out`; returns
// how many (1 to 4).
constexpr std::size_t encodeUtf8(char32_t cp, char* out) noexcept {
    const auto put = [&](std::size_t k, char32_t bits) { out[k] = static_cast<char>(bits); };
    if (cp < 0x80) {
        put(0, cp);
        return 1;
    }
    if (cp < 0x800) {
        put(0, 0xC0 | (cp >> 6));
        put(1, 0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        put(0, 0xE0 | (cp >> 12));
        put(1, 0x80 | ((cp >> 6) & 0x3F));
        put(2, 0x80 | (cp & 0x3F));
        return 3;
    }
    put(0, 0xF0 | (cp >> 18));
    put(1, 0x80 | ((cp >> 12) & 0x3F));
    put(2, 0x80 | ((cp >> 6) & 0x3F));
    put(3, 0x80 | (cp & 0x3F));
    return 4;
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
