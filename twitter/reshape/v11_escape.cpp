// SPDX-License-Identifier: Apache-2.0
#include "twitter/reshape/v11_escape.h"

#include <array>

#include "textio/json_text.h"

namespace twitter {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendUnit(std::string& out, unsigned unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xFU];
}

// One code point (or a lone surrogate unit) written as v1.1 writes it.
void appendCodePoint(std::string& out, char32_t cp) {
    switch (cp) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '/':
            out += "\\/";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        case '<':
            out += "\\u003c";
            return;
        case '>':
            out += "\\u003e";
            return;
        default:
            break;
    }
    if (cp < 0x20 || (cp >= 0x80 && cp < 0x10000)) {
        appendUnit(out, cp);
    } else if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else {
        const unsigned v = cp - 0x10000;
        appendUnit(out, 0xD800 + (v >> 10));
        appendUnit(out, 0xDC00 + (v & 0x3FF));
    }
}

// The bytes that v2 and v1.1 both write as themselves, with or without HTML escaping.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[static_cast<std::size_t>(c)] = true;
    for (char c : {'"', '\\', '/', '<', '>', '&'})
        plain[static_cast<unsigned char>(c)] = false;
    return plain;
}();

bool isPlainByte(char c) {
    return kPlain[static_cast<unsigned char>(c)];
}

}  // namespace

std::string v11Escaped(std::string_view raw, bool html) {
    std::string out;
    out.reserve(raw.size() + raw.size() / 8 + 8);
    appendV11Escaped(out, raw, html);
    return out;
}

void appendV11Escaped(std::string& out, std::string_view raw, bool html) {
    for (std::size_t i = 0; i < raw.size();) {
        // Most of a text is letters, digits and blanks, which both write alike: copied in runs.
        std::size_t run = i;
        while (run < raw.size() && isPlainByte(raw[run]))
            ++run;
        if (run > i) {
            out.append(raw, i, run - i);
            i = run;
            continue;
        }
        const textio::JsonChar c = textio::decodeJsonChar(raw, i);
        i += c.length;
        if (html) {
            if (c.codePoint == '&') {
                // An entity already there is kept: its name follows as it stands.
                out += textio::htmlEntityAfterAmpersand(raw, i).length > 0 ? "&" : "&amp;";
                continue;
            }
            if (c.codePoint == '<') {
                out += "&lt;";
                continue;
            }
            if (c.codePoint == '>') {
                out += "&gt;";
                continue;
            }
        }
        appendCodePoint(out, c.codePoint);
    }
}

}  // namespace twitter
