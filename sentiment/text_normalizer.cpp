// SPDX-License-Identifier: Apache-2.0
#include "sentiment/text_normalizer.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "sentiment/emoji_descriptions.h"
#include "sentiment/word_bytes.h"
#include "textio/json_text.h"
#include "textio/utf8.h"

namespace sentiment {

namespace {

// Writes into a buffer that normalizedCapacity() has sized, so no write checks for room.
struct Writer {
    char* at;
    void put(char c) noexcept { *at++ = c; }
    void append(std::string_view s) noexcept {
        std::memcpy(at, s.data(), s.size());
        at += s.size();
    }
};

void appendUtf8(char32_t cp, Writer& out) noexcept {
    out.at += textio::encodeUtf8(cp, out.at);
}

bool isUnicodeSpace(char32_t cp) noexcept {
    return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
           cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

void appendCodePoint(char32_t cp, Writer& out) noexcept {
    if (cp < 0x80) {
        out.put(static_cast<char>(cp));
        return;
    }
    // Tweets write "don’t" and “great”; the rules and the lexicon know the ASCII forms.
    switch (cp) {
        case 0x2018:
        case 0x2019:
        case 0x02BC:
            out.put('\'');
            return;
        case 0x201C:
        case 0x201D:
            out.put('"');
            return;
        case 0x2026:
            out.append("...");
            return;
        default:
            break;
    }
    if (isUnicodeSpace(cp)) {
        out.put(' ');
        return;
    }
    if (const std::string_view words = emojiDescription(cp); !words.empty()) {
        // Blanks around, so an emoji glued to a word does not hide the word.
        out.put(' ');
        out.append(words);
        out.put(' ');
    } else if (isEmojiModifier(cp)) {
        // dropped
    } else if (isPictograph(cp)) {
        out.put(' ');
    } else {
        appendUtf8(cp, out);
    }
}

// Twitter escapes these three in tweet texts ("&lt;3"). After an '&' that ends at s[at], writes
// the entity's character, or the '&' when no entity follows; returns the bytes of the entity's
// name. It is read on the decoded text, so "&\u0061mp;" is one too.
std::size_t writeAmpersand(std::string_view s, std::size_t at, Writer& out) noexcept {
    const textio::JsonChar entity = textio::htmlEntityAfterAmpersand(s, at);
    out.put(entity.length > 0 ? static_cast<char>(entity.codePoint) : '&');
    return entity.length;
}

// The high bit of each byte that needs more than copying: non-ASCII, '\\' and '&'.
std::uint64_t specialBytes(std::uint64_t x) noexcept {
    return (x & word_bytes::kHighBits) | word_bytes::inRange(x, '\\', '\\') |
           word_bytes::inRange(x, '&', '&');
}

}  // namespace

std::size_t normalizedCapacity(std::size_t rawSize) noexcept {
    return rawSize * kMaxGrowthPerByte + 2 * word_bytes::kPadding;
}

std::size_t normalizeText(std::string_view raw, char* buffer) noexcept {
    const std::string_view text = textio::withoutClosingQuote(raw);
    Writer out{buffer};
    std::size_t at = 0;
    while (at < text.size()) {
        // Most of a text is plain ASCII: copy it eight bytes at a time. A chunk is stored
        // whole even where a special byte cuts it short; the bytes past the cut are
        // overwritten next, and the buffer has room for them.
        while (at + 8 <= text.size()) {
            const std::uint64_t chunk = word_bytes::load8(text.data() + at);
            word_bytes::store8(out.at, chunk);
            const std::uint64_t special = specialBytes(chunk);
            if (special != 0) {
                const auto plain = static_cast<std::size_t>(std::countr_zero(special)) / 8;
                out.at += plain;
                at += plain;
                break;
            }
            out.at += 8;
            at += 8;
        }
        if (at == text.size()) {
            break;
        }
        const textio::JsonChar c = textio::decodeJsonChar(text, at);
        at += c.length;
        if (c.codePoint == U'&') {
            at += writeAmpersand(text, at, out);
        } else {
            // UTF-8 cannot carry a lone surrogate.
            appendCodePoint(
                textio::isSurrogate(c.codePoint) ? textio::kReplacementCharacter : c.codePoint,
                out);
        }
    }
    return static_cast<std::size_t>(out.at - buffer);
}

}  // namespace sentiment
