// SPDX-License-Identifier: Apache-2.0
#pragma once

// Scans of a record file's bytes for the few that matter, sixteen at a time where the processor
// has SSE2 (every x86-64 has), one at a time elsewhere: a gigabyte of records is mostly bytes
// that need no more than being looked at once.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace report::scan {

#if defined(__SSE2__)
inline __m128i load16(const char* p) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline unsigned equalMask(__m128i bytes, char c) noexcept {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}
#endif

// Calls `found(offset)` for each LF in `text`, in order.
template <typename Found>
void forEachLineFeed(std::string_view text, Found&& found) {
    const char* data = text.data();
    std::size_t at = 0;
#if defined(__SSE2__)
    for (; at + 64 <= text.size(); at += 64) {
        std::uint64_t mask = equalMask(load16(data + at), '\n');
        mask |= std::uint64_t{equalMask(load16(data + at + 16), '\n')} << 16;
        mask |= std::uint64_t{equalMask(load16(data + at + 32), '\n')} << 32;
        mask |= std::uint64_t{equalMask(load16(data + at + 48), '\n')} << 48;
        while (mask != 0) {
            found(at + static_cast<std::size_t>(std::countr_zero(mask)));
            mask &= mask - 1;
        }
    }
#endif
    for (; at < text.size(); ++at) {
        if (data[at] == '\n') {
            found(at);
        }
    }
}

// The offset of the first byte of `text` from `at` on that is not ASCII or is one of `a` and
// `b`, or text.size().
inline std::size_t firstSpecial(std::string_view text, std::size_t at, char a, char b) noexcept {
#if defined(__SSE2__)
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i bytes = load16(text.data() + at);
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(bytes)) |
                              equalMask(bytes, a) | equalMask(bytes, b);
        if (mask != 0) {
            return at + static_cast<std::size_t>(std::countr_zero(mask));
        }
    }
#endif
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (static_cast<unsigned char>(c) >= 0x80 || c == a || c == b) {
            return at;
        }
    }
    return text.size();
}

// Whether `text` holds any of the four bytes.
inline bool holdsAny(std::string_view text, char a, char b, char c, char d) noexcept {
    std::size_t at = 0;
#if defined(__SSE2__)
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i bytes = load16(text.data() + at);
        if ((equalMask(bytes, a) | equalMask(bytes, b) | equalMask(bytes, c) |
             equalMask(bytes, d)) != 0) {
            return true;
        }
    }
#endif
    for (; at < text.size(); ++at) {
        const char x = text[at];
        if (x == a || x == b || x == c || x == d) {
            return true;
        }
    }
    return false;
}

}  // namespace report::scan
