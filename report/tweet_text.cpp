// SPDX-License-Identifier: Apache-2.0
#include "report/tweet_text.h"

#include "report/byte_scan.h"
#include "textio/json_text.h"
#include "textio/utf8.h"

namespace report {
namespace {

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
        // Most of a text is plain ASCII, which stands for itself but for the backslash and
        // the ampersand: copied in runs.
        const std::size_t run = scan::firstSpecial(text, at, '\\', '&');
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
