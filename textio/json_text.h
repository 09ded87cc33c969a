// SPDX-License-Identifier: Apache-2.0
#pragma once

// The content of a JSON string as it was sent (between its quotes, escapes left in), read one
// character at a time: the one reading of JSON escapes that the analyser, the timeline page scan,
// the v2 reshaping and the report's decoding of stored texts share. UTF-8 is read by
// textio/utf8.h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "textio/hex.h"
#include "textio/utf8.h"

namespace textio {

// One character of JSON string content.
struct JsonChar {
    char32_t codePoint = 0;  // a lone surrogate escape reads as its own UTF-16 unit
    std::size_t length = 0;  // bytes of the content it takes
};

constexpr bool isSurrogate(char32_t c) noexcept {
    return c >= 0xD800 && c <= 0xDFFF;
}

// The escape that begins with the backslash text[at]: \" \\ \/ \b \f \n \r \t, \uXXXX (either
// case) and a surrogate pair of two of those as one character. Length 0 when no escape begins
// there.
constexpr JsonChar decodeJsonEscape(std::string_view text, std::size_t at) noexcept {
    if (text.size() - at < 2) {
        return {};
    }
    switch (text[at + 1]) {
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
            return {};
    }
    const std::optional<std::uint16_t> unit = hex4(text, at + 2);
    if (!unit) {
        return {};
    }
    if (*unit >= 0xD800 && *unit <= 0xDBFF && text.size() - at >= 12 && text[at + 6] == '\\' &&
        text[at + 7] == 'u') {
        const std::optional<std::uint16_t> low = hex4(text, at + 8);
        if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
            return {0x10000 + ((char32_t{*unit} - 0xD800) << 10) + (char32_t{*low} - 0xDC00), 12};
        }
    }
    return {*unit, 6};
}

// The character at text[at] (at < text.size()): an escape; a backslash that begins none, which
// stands for itself (plain text with a backslash reads as it is); a UTF-8 character; or U+FFFD
// for malformed UTF-8, as textio/utf8.h cuts it.
constexpr JsonChar decodeJsonChar(std::string_view text, std::size_t at) noexcept {
    const char c = text[at];
    if (c == '\\') {
        const JsonChar escape = decodeJsonEscape(text, at);
        return escape.length > 0 ? escape : JsonChar{U'\\', 1};
    }
    if (static_cast<unsigned char>(c) < 0x80) {
        return {static_cast<char32_t>(c), 1};
    }
    const Utf8Char u = decodeUtf8(text, at);
    return {u.codePoint, u.length};
}

// The value of a JSON string given its content, read as strictly as JSON reads it, in UTF-8:
// nothing when the content holds a backslash that begins no escape, a lone surrogate escape, a
// quote or a control character that is not escaped, or malformed UTF-8. For one string that must
// be read exactly (a post's text, an id, a member's name), where the lenient reading above would
// let a fault through.
std::optional<std::string> jsonStringValue(std::string_view content);

// A JSON string's content cut from a message with its closing quote still on (as the record file
// keeps a tweet's text), without that quote: an odd run of backslashes before the last quote
// escapes it, so it is then part of the content.
constexpr std::string_view withoutClosingQuote(std::string_view raw) noexcept {
    if (raw.empty() || raw.back() != '"') {
        return raw;
    }
    std::size_t backslashes = 0;
    while (backslashes + 1 < raw.size() && raw[raw.size() - 2 - backslashes] == '\\') {
        ++backslashes;
    }
    return backslashes % 2 == 0 ? raw.substr(0, raw.size() - 1) : raw;
}

// The HTML entities that tweet texts carry, by name, and the character each stands for.
struct HtmlEntity {
    std::string_view name;
    char32_t character;
};
inline constexpr HtmlEntity kHtmlEntities[] = {{"amp;", U'&'}, {"lt;", U'<'}, {"gt;", U'>'}};

// The HTML entity &amp; &lt; or &gt; whose name begins at text[at], just after an '&', judged on
// the decoded content: "&\u0061mp;" is one too. The character it stands for and the bytes its name
// takes, or length 0 when there is none.
constexpr JsonChar htmlEntityAfterAmpersand(std::string_view text, std::size_t at) noexcept {
    // As written, the name is almost always plain: read it where it stands.
    const std::string_view plain = text.substr(at, 4);
    if (plain.find('\\') == std::string_view::npos) {
        for (const HtmlEntity& entity : kHtmlEntities) {
            if (plain.starts_with(entity.name)) {
                return {entity.character, entity.name.size()};
            }
        }
        return {};
    }
    char name[4] = {};
    std::size_t n = 0;
    std::size_t end = at;
    while (n < 4 && end < text.size()) {
        const JsonChar c = decodeJsonChar(text, end);
        if (c.codePoint < U'a' || c.codePoint > U'z') {
            if (c.codePoint == U';') {
                name[n++] = ';';
                end += c.length;
            }
            break;
        }
        name[n++] = static_cast<char>(c.codePoint);
        end += c.length;
    }
    for (const HtmlEntity& entity : kHtmlEntities) {
        if (std::string_view(name, n) == entity.name) {
            return {entity.character, end - at};
        }
    }
    return {};
}

}  // namespace textio
