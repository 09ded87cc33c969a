// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sentiment::word_bytes {

// Word handling eight bytes at a time. Callers guarantee that eight bytes can be read (and, for
// store8, written) from any position inside a word, so buffers carry kPadding spare bytes.
inline constexpr std::size_t kPadding = 8;
inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

inline std::uint64_t load8(const char* p) noexcept {
    std::uint64_t x = 0;
    std::memcpy(&x, p, sizeof x);
    return x;
}

inline void store8(char* p, std::uint64_t x) noexcept {
    std::memcpy(p, &x, sizeof x);
}

// The first n bytes of x (little-endian), the rest zero.
inline std::uint64_t firstBytes(std::uint64_t x, std::size_t n) noexcept {
    return n >= 8 ? x : x & ((std::uint64_t{1} << (8 * n)) - 1);
}

// The high bit of each byte of x that is an ASCII byte in [lo, hi]. Byte-wise sums of 7-bit
// values stay below 0x100, so no carry crosses into the next byte.
constexpr std::uint64_t inRange(std::uint64_t x, unsigned char lo, unsigned char hi) noexcept {
    const std::uint64_t low7 = x & ~kHighBits;
    const std::uint64_t atLeastLo = low7 + kOnes * (0x80u - lo);
    const std::uint64_t aboveHi = low7 + kOnes * (0x7fu - hi);
    return atLeastLo & ~aboveHi & ~x & kHighBits;
}

constexpr std::uint64_t upperMask(std::uint64_t x) noexcept {
    return inRange(x, 'A', 'Z');
}
constexpr std::uint64_t lowerMask(std::uint64_t x) noexcept {
    return inRange(x, 'a', 'z');
}
// 0x80 >> 2 is 0x20, the bit that tells 'a' from 'A'.
constexpr std::uint64_t toLower(std::uint64_t x) noexcept {
    return x | (upperMask(x) >> 2);
}

// How many bytes of x have their high bit set (no popcount instruction needed).
constexpr std::size_t countHighBits(std::uint64_t x) noexcept {
    return static_cast<std::size_t>((((x & kHighBits) >> 7) * kOnes) >> 56);
}

// How many bytes of s equal c.
inline std::size_t countByte(const char* s, std::size_t n, unsigned char c) noexcept {
    std::size_t count = 0;
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        count += countHighBits(inRange(load8(s + k), c, c));
    }
    for (; k < n; ++k) {
        count += static_cast<unsigned char>(s[k]) == c ? 1 : 0;
    }
    return count;
}

inline constexpr std::uint64_t kHashSeed = 0x243f6a8885a308d3u;
constexpr std::uint64_t hashStep(std::uint64_t h, std::uint64_t chunk) noexcept {
    h = (h ^ chunk) * 0x9e3779b97f4a7c15u;
    return h ^ (h >> 32);
}
constexpr std::uint32_t hashFinish(std::uint64_t h, std::size_t length) noexcept {
    h = (h ^ length) * 0xff51afd7ed558ccdu;
    return static_cast<std::uint32_t>(h >> 32);
}

// Hash of the n bytes at p, as the lookup table keys its words.
inline std::uint32_t hash(const char* p, std::size_t n) noexcept {
    std::uint64_t h = kHashSeed;
    for (std::size_t k = 0; k < n; k += 8) {
        h = hashStep(h, firstBytes(load8(p + k), n - k));
    }
    return hashFinish(h, n);
}

inline bool equal(const char* a, const char* b, std::size_t n) noexcept {
    for (std::size_t k = 0; k < n; k += 8) {
        if (firstBytes(load8(a + k) ^ load8(b + k), n - k) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace sentiment::word_bytes
