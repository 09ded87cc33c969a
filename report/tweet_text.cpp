// SPDX-License-Identifier: Apache-2.0
#include "report/tweet_text.h"

#include <array>

#include "textio/json_text.h"
#include "textio/utf8.h"

namespace report {
namespace {

// The bytes that stand for themselves: ASCII but the backslash and the ampersand.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (std::size_t c = 0; c < 0x80; ++c) {
        plain[c] = c != '\\' && c != '&';
    }
    return plain;
}();

void appendCodePoint(char32_t cp, std::string& out) {
    char bytes[4];
    out.append(bytes, textio::encodeUtf8(
                          textio::isSurrogate(cp) ? textio::kReplacementCharacter : cp, bytes));
}

}  // namespace

void appendTweetText(std::string_view stored, std::string& out) {
    const std::string_view text = textio::withoutClosingQuote(stored);
    out.reserve(out.size() + text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        // Most of a text is plain: copied in runs.
        std::size_t run = at;
        while (run < text.size() && kPlain[static_cast<unsigned char>(text[run])]) {
            ++run;
        }
        if (run > at) {
            out.append(text, at, run - at);
            at = run;
            if (at == text.size()) {
                break;
            }
        }
        const textio::JsonChar c = textio::decodeJsonChar(text, at);
        at += c.length;
        if (c.codePoint == U'&') {
            const textio::JsonChar entity = textio::htmlEntityAfterAmpersand(text, at);
            out += entity.length > 0 ? static_cast<char>(entity.codePoint) : '&';
            at += entity.length;
        } else {
            appendCodePoint(c.codePoint, out);
        }
    }
}

}  // namespace report
