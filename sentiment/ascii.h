#pragma once

namespace sentiment {

// Byte-wise ASCII helpers: the lexicon is ASCII, and bytes of other scripts pass through.
constexpr bool isAsciiUpper(char c) noexcept {
    return c >= 'A' && c <= 'Z';
}
constexpr bool isAsciiLower(char c) noexcept {
    return c >= 'a' && c <= 'z';
}
constexpr char toLowerAscii(char c) noexcept {
    return isAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// White space that separates tokens, as str.split() of the published method sees it in ASCII
// (other spaces are turned into ' ' before tokenising).
constexpr bool isSpaceAscii(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f');
}

// ASCII punctuation, stripped from the ends of tokens.
constexpr bool isPunctuationAscii(char c) noexcept {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

}  // namespace sentiment
