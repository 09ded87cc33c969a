#include "sentiment/tokenizer.h"

#include "sentiment/ascii.h"

namespace sentiment {

namespace {

// Counts code points (a stray byte counts as one) up to three: all the rule needs to know.
bool hasAtLeastThreeCharacters(std::string_view s) noexcept {
    int count = 0;
    for (const char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u && ++count == 3) {
            return true;
        }
    }
    return false;
}

}  // namespace

void tokenize(std::string_view text, std::vector<TokenSpan>& tokens) {
    tokens.clear();
    const std::size_t n = text.size();
    std::size_t at = 0;
    while (at < n) {
        while (at < n && isSpaceAscii(text[at])) {
            ++at;
        }
        if (at == n) {
            break;
        }
        const std::size_t begin = at;
        while (at < n && !isSpaceAscii(text[at])) {
            ++at;
        }
        std::size_t first = begin;
        std::size_t last = at;
        while (first < last && isPunctuationAscii(text[first])) {
            ++first;
        }
        while (last > first && isPunctuationAscii(text[last - 1])) {
            --last;
        }
        if (!hasAtLeastThreeCharacters(text.substr(first, last - first))) {
            first = begin;
            last = at;
        }
        tokens.push_back({first, last - first});
    }
}

}  // namespace sentiment
