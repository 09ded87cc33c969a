// SPDX-License-Identifier: Apache-2.0
#include "demo/answers/json_literal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace answers {
namespace {

void appendEscape(std::string& out, unsigned code, const char* hex) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += hex[(code >> shift) & 0xFU];
    }
}

constexpr const char* kLowerHex = "0123456789abcdef";
constexpr const char* kUpperHex = "0123456789ABCDEF";

// Decodes one UTF-8 sequence at text[i]; advances i.
unsigned nextCodePoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    unsigned code = lead;
    if (lead >= 0xF0) {
        length = 4;
        code = lead & 0x07U;
    } else if (lead >= 0xE0) {
        length = 3;
        code = lead & 0x0FU;
    } else if (lead >= 0xC0) {
        length = 2;
        code = lead & 0x1FU;
    } else if (lead >= 0x80) {
        throw std::invalid_argument("answers: text is not UTF-8");
    }
    if (i + length > text.size()) {
        throw std::invalid_argument("answers: text is not UTF-8");
    }
    for (std::size_t k = 1; k < length; ++k) {
        code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3FU);
    }
    i += length;
    return code;
}

// The escape of a character that both APIs write as a short escape, or nothing.
const char* shortEscape(char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return nullptr;
    }
}

// One piece of text and what it becomes.
struct Swap {
    std::string_view from;
    std::string_view to;
};

// `text` with each swap made wherever its `from` starts, read from left to right; the first swap
// that fits wins.
template <std::size_t N>
std::string swapped(std::string_view text, const std::array<Swap, N>& swaps) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        const auto swap = std::find_if(swaps.begin(), swaps.end(),
                                       [&](const Swap& s) { return rest.starts_with(s.from); });
        if (swap == swaps.end()) {
            out += text[i++];
        } else {
            out += swap->to;
            i += swap->from.size();
        }
    }
    return out;
}

constexpr std::array<Swap, 3> kHtmlEscapes = {{{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}}};
constexpr std::array<Swap, 3> kHtmlUnescapes = {{{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}}};
// v1.1's escapes that v2 does not write; an escaped backslash stays one.
constexpr std::array<Swap, 4> kV11Only = {
    {{"\\\\", "\\\\"}, {"\\/", "/"}, {"\\u003c", "<"}, {"\\u003e", ">"}}};

// Four-byte UTF-8 sequences as upper-case surrogate pair escapes; everything else as it is.
std::string astralPairs(std::string_view literal) {
    std::string out;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        const auto b = static_cast<unsigned char>(literal[i]);
        if ((b & 0xF8) != 0xF0 || i + 3 >= literal.size()) {
            out += literal[i];
            continue;
        }
        const std::uint32_t cp = ((b & 0x07U) << 18) |
                                 ((static_cast<unsigned char>(literal[i + 1]) & 0x3FU) << 12) |
                                 ((static_cast<unsigned char>(literal[i + 2]) & 0x3FU) << 6) |
                                 (static_cast<unsigned char>(literal[i + 3]) & 0x3FU);
        const std::uint32_t v = cp - 0x10000;
        appendEscape(out, 0xD800 + (v >> 10), kUpperHex);
        appendEscape(out, 0xDC00 + (v & 0x3FF), kUpperHex);
        i += 3;
    }
    return out;
}

// v2's literal with non-ASCII as \uXXXX: v1.1's escaping with '/' and '<' '>' back to plain
// characters.
std::string asciiLiteral(std::string_view utf8) {
    return swapped(jsonString(utf8), kV11Only);
}

}  // namespace

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    out.reserve(utf8.size() + 8);
    for (std::size_t i = 0; i < utf8.size();) {
        const char c = utf8[i];
        if (const char* escape = shortEscape(c)) {
            out += escape;
            ++i;
            continue;
        }
        if (c == '/' || c == '<' || c == '>') {
            out += c == '/' ? "\\/" : (c == '<' ? "\\u003c" : "\\u003e");
            ++i;
            continue;
        }
        const unsigned code = nextCodePoint(utf8, i);
        if (code >= 0x20 && code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x10000) {  // a control character, or one beyond ASCII in the BMP
            appendEscape(out, code, kLowerHex);
        } else {
            const unsigned v = code - 0x10000;
            appendEscape(out, 0xD800 + (v >> 10), kLowerHex);
            appendEscape(out, 0xDC00 + (v & 0x3FF), kLowerHex);
        }
    }
    out += '"';
    return out;
}

std::string plainString(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        if (const char* escape = shortEscape(c)) {
            out += escape;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += "\\u00";
            out += kLowerHex[(c >> 4) & 0xF];
            out += kLowerHex[c & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string v2String(std::string_view heldText, const V2TextStyle& style) {
    const std::string text =
        style.htmlEscaped ? std::string(heldText) : swapped(heldText, kHtmlUnescapes);
    if (style.astralEscaped) {
        return astralPairs(plainString(text));
    }
    return style.asciiEscaped ? asciiLiteral(text) : plainString(text);
}

std::string htmlEscaped(std::string_view plain) {
    return swapped(plain, kHtmlEscapes);
}

}  // namespace answers
