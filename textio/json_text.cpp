// SPDX-License-Identifier: Apache-2.0
#include "textio/json_text.h"

namespace textio {

std::optional<std::string> jsonStringValue(std::string_view content) {
    std::string value;
    value.reserve(content.size());
    for (std::size_t at = 0; at < content.size();) {
        const char c = content[at];
        if (c == '\\') {
            const JsonChar escape = decodeJsonEscape(content, at);
            if (escape.length == 0 || isSurrogate(escape.codePoint)) {
                return std::nullopt;
            }
            char bytes[4];
            value.append(bytes, encodeUtf8(escape.codePoint, bytes));
            at += escape.length;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            if (c == '"' || static_cast<unsigned char>(c) < 0x20) {
                return std::nullopt;
            }
            value += c;
            ++at;
        } else {
            const Utf8Char u = decodeUtf8(content, at);
            if (!u.wellFormed) {
                return std::nullopt;
            }
            value.append(content.substr(at, u.length));
            at += u.length;
        }
    }
    return value;
}

}  // namespace textio
