// SPDX-License-Identifier: Apache-2.0
#include "textio/utf8.h"

#include "textio/utf8_checker.h"

namespace textio {

std::size_t firstInvalidUtf8(std::string_view text) {
    Utf8Checker checker;
    if (checker.feed(text) && checker.complete()) {
        return std::string_view::npos;
    }
    return checker.characterStart();
}

std::string_view trimTrailingWhiteSpace(std::string_view text) {
    std::size_t keep = 0;  // end of the last character that is not white space
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = decodeUtf8(text, at);
        if (!c.wellFormed || !isWhiteSpace(c.codePoint)) {
            keep = at + c.length;
        }
        at += c.length;
    }
    return text.substr(0, keep);
}

}  // namespace textio
