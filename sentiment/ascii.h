// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>

namespace sentiment {

// Byte classes for the hot loops: one table load instead of a chain of compares. The lexicon is
// ASCII; bytes of other scripts are in no class and pass through.
namespace ascii {
inline constexpr std::uint8_t kSpace = 1;        // separates tokens
inline constexpr std::uint8_t kPunctuation = 2;  // stripped from the ends of tokens
inline constexpr std::uint8_t kUpper = 4;
inline constexpr std::uint8_t kLower = 8;

constexpr std::array<std::uint8_t, 256> makeClasses() {
    std::array<std::uint8_t, 256> classes{};
    // White space as str.split() of the published method sees it in ASCII (other spaces are
    // turned into ' ' before tokenising).
    for (const int c : {0x20, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x1c, 0x1d, 0x1e, 0x1f}) {
        classes[static_cast<std::size_t>(c)] = kSpace;
    }
    for (int c = '!'; c <= '~'; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9')) {
            classes[static_cast<std::size_t>(c)] = kPunctuation;
        }
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        classes[static_cast<std::size_t>(c)] = kUpper;
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        classes[static_cast<std::size_t>(c)] = kLower;
    }
    return classes;
}
inline constexpr std::array<std::uint8_t, 256> kClasses = makeClasses();

constexpr std::uint8_t classOf(char c) noexcept {
    return kClasses[static_cast<unsigned char>(c)];
}
}  // namespace ascii

constexpr bool isAsciiUpper(char c) noexcept {
    return ascii::classOf(c) == ascii::kUpper;
}
constexpr bool isAsciiLower(char c) noexcept {
    return ascii::classOf(c) == ascii::kLower;
}
constexpr bool isSpaceAscii(char c) noexcept {
    return ascii::classOf(c) == ascii::kSpace;
}
constexpr bool isPunctuationAscii(char c) noexcept {
    return ascii::classOf(c) == ascii::kPunctuation;
}
constexpr char toLowerAscii(char c) noexcept {
    return isAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace sentiment
