// SPDX-License-Identifier: Apache-2.0
#include "sentiment/text_normalizer.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "sentiment/emoji_descriptions.h"
#include "sentiment/word_bytes.h"
#include "textio/hex.h"
#include "textio/utf8.h"

namespace sentiment {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes into a buffer that normalizedCapacity() has sized, so no write checks for room.
struct Writer {
    char* at;
    void put(char c) noexcept { *at++ = c; }
    void append(std::string_view s) noexcept {
        std::memcpy(at, s.data(), s.size());
        at += s.size();
    }
};

// The closing quote of the JSON string is still on the text; an escaped quote (\") is part of
// the text, and an odd run of backslashes before the last quote means it is escaped.
std::string_view withoutTrailingQuote(std::string_view raw) noexcept {
    if (raw.empty() || raw.back() != '"') {
        return raw;
    }
    std::size_t backslashes = 0;
    while (backslashes + 1 < raw.size() && raw[raw.size() - 2 - backslashes] == '\\') {
        ++backslashes;
    }
    return backslashes % 2 == 0 ? raw.substr(0, raw.size() - 1) : raw;
}

struct Decoded {
    char32_t codePoint;
    std::size_t length;  // bytes consumed; 0 when the input does not decode
};

// A JSON escape starting at the backslash s[at].
Decoded decodeEscape(std::string_view s, std::size_t at) noexcept {
    if (at + 1 >= s.size()) {
        return {0, 0};
    }
    switch (s[at + 1]) {
        case '"':
            return {U'"', 2};
        case '\\':
            return {U'\\', 2};
        case '/':
            return {U'/', 2};
        case 'b':
            return {U'\b', 2};
        case 'f':
            return {U'\f', 2};
        case 'n':
            return {U'\n', 2};
        case 'r':
            return {U'\r', 2};
        case 't':
            return {U'\t', 2};
        case 'u':
            break;
        default:
            return {0, 0};
    }
    const std::optional<char32_t> unit = textio::hex4(s, at + 2);
    if (!unit) {
        return {0, 0};
    }
    if (*unit >= 0xD800 && *unit <= 0xDBFF) {
        if (at + 7 < s.size() && s[at + 6] == '\\' && s[at + 7] == 'u') {
            const std::optional<char32_t> low = textio::hex4(s, at + 8);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                return {0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00), 12};
            }
        }
        return {kReplacement, 6};
    }
    if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
        return {kReplacement, 6};
    }
    return {*unit, 6};
}

// A well-formed UTF-8 sequence starting at s[at] (a byte >= 0x80).
Decoded decodeUtf8(std::string_view s, std::size_t at) noexcept {
    const textio::Utf8Char c = textio::decodeUtf8(s, at);
    return {c.codePoint, c.length};
}

void appendUtf8(char32_t cp, Writer& out) noexcept {
    const auto put = [&](char32_t bits) { out.put(static_cast<char>(bits)); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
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
    } else if (const std::string_view words = emojiDescription(cp); !words.empty()) {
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

// Twitter escapes these three in tweet texts ("&lt;3").
std::size_t decodeEntity(std::string_view s, std::size_t at, Writer& out) noexcept {
    const std::string_view rest = s.substr(at);
    if (rest.starts_with("&amp;")) {
        out.put('&');
        return 5;
    }
    if (rest.starts_with("&lt;")) {
        out.put('<');
        return 4;
    }
    if (rest.starts_with("&gt;")) {
        out.put('>');
        return 4;
    }
    out.put('&');
    return 1;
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
    const std::string_view text = withoutTrailingQuote(raw);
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
        const char c = text[at];
        if (c == '\\') {
            const Decoded d = decodeEscape(text, at);
            if (d.length == 0) {
                out.put(c);
                ++at;
            } else {
                appendCodePoint(d.codePoint, out);
                at += d.length;
            }
        } else if (c == '&') {
            at += decodeEntity(text, at, out);
        } else if (static_cast<unsigned char>(c) < 0x80) {
            out.put(c);
            ++at;
        } else {
            const Decoded d = decodeUtf8(text, at);
            if (d.length == 0) {
                out.put(c);
                ++at;
            } else {
                appendCodePoint(d.codePoint, out);
                at += d.length;
            }
        }
    }
    return static_cast<std::size_t>(out.at - buffer);
}

}  // namespace sentiment
