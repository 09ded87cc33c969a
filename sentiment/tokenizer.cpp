// SPDX-License-Identifier: Apache-2.0
#include "sentiment/tokenizer.h"

#include <bit>

#include "sentiment/ascii.h"
#include "sentiment/word_bytes.h"

namespace sentiment {

namespace {

using namespace word_bytes;

std::uint64_t spaceMask(std::uint64_t x) noexcept {
    return inRange(x, ' ', ' ') | inRange(x, '\t', '\r') | inRange(x, 0x1c, 0x1f);
}

// Whether s has three characters or more; a stray byte counts as one.
bool hasAtLeastThreeCharacters(const char* s, std::size_t n) noexcept {
    if (n < 3) {
        return false;
    }
    if (n > 8) {
        return true;  // two characters take at most eight bytes
    }
    const std::uint64_t x = firstBytes(load8(s), n);
    // Count the bytes that start a character: all but the UTF-8 continuation bytes 10xxxxxx.
    const std::uint64_t continuation = x & ~(x << 1) & kHighBits;
    return n - countHighBits(continuation) >= 3;
}

}  // namespace

void tokenize(std::string_view text, std::vector<TokenSpan>& tokens) {
    tokens.clear();
    const char* const p = text.data();
    const std::size_t n = text.size();
    std::size_t at = 0;
    for (;;) {
        while (at < n && isSpaceAscii(p[at])) {
            ++at;
        }
        if (at >= n) {
            break;
        }
        const std::size_t begin = at;
        // The padding blanks stop this scan at the end of the text.
        for (;;) {
            const std::uint64_t spaces = spaceMask(load8(p + at));
            if (spaces != 0) {
                at += static_cast<std::size_t>(std::countr_zero(spaces)) / 8;
                break;
            }
            at += 8;
        }
        std::size_t first = begin;
        std::size_t last = at;
        while (first < last && isPunctuationAscii(p[first])) {
            ++first;
        }
        while (last > first && isPunctuationAscii(p[last - 1])) {
            --last;
        }
        if (!hasAtLeastThreeCharacters(p + first, last - first)) {
            first = begin;
            last = at;
        }
        tokens.push_back({first, last - first});
    }
}

}  // namespace sentiment
