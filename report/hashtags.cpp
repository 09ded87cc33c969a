// SPDX-License-Identifier: Apache-2.0
#include "report/hashtags.h"

#include <cstring>

#include "textio/utf8.h"

namespace report {
namespace {

bool asciiWordCharacter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The blocks that end a hashtag: Latin-1 punctuation and symbols, general punctuation up to
// the symbol and arrow blocks, CJK punctuation, variation selectors, full-width punctuation,
// emoji and pictographs, tags; and U+FFFD, which stands for bytes that were no character.
bool endsHashtag(char32_t c) {
    return c < 0xC0 || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x2BFF) ||
           (c >= 0x2E00 && c <= 0x2E7F) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) || c == 0xFFFD ||
           (c >= 0x1F000 && c <= 0x1FAFF) || c >= 0xE0000 || textio::isWhiteSpace(c);
}

bool hashtagCharacter(char32_t c) {
    return asciiWordCharacter(c) || !endsHashtag(c);
}

}  // namespace

void forEachHashtag(std::string_view text, std::string& scratch,
                    const std::function<void(std::string_view)>& found) {
    char32_t before = U' ';  // the character before the one at `at`
    std::size_t at = 0;
    while (at < text.size()) {
        const void* hash = std::memchr(text.data() + at, '#', text.size() - at);
        if (hash == nullptr) {
            return;
        }
        const auto sign = static_cast<std::size_t>(static_cast<const char*>(hash) - text.data());
        if (sign > at) {
            // The character before the sign: step back to its first byte.
            std::size_t lead = sign - 1;
            while (lead > at && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) {
                --lead;
            }
            before = textio::decodeUtf8(text, lead).codePoint;
        }
        std::size_t end = sign + 1;
        bool digitsOnly = true;
        scratch.clear();
        while (end < text.size()) {
            const textio::Utf8Char c = textio::decodeUtf8(text, end);
            if (!hashtagCharacter(c.codePoint)) {
                break;
            }
            digitsOnly = digitsOnly && c.codePoint >= '0' && c.codePoint <= '9';
            if (c.codePoint >= 'A' && c.codePoint <= 'Z') {
                scratch += static_cast<char>(c.codePoint - 'A' + 'a');
            } else {
                scratch.append(text, end, c.length);
            }
            end += c.length;
        }
        if (end > sign + 1 && !digitsOnly && !hashtagCharacter(before) && before != U'&') {
            found(scratch);
        }
        before = end > sign + 1 ? U'a' : U'#';
        at = end;
    }
}

}  // namespace report
