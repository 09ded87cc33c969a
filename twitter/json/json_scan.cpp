// SPDX-License-Identifier: Apache-2.0
#include "twitter/json/json_scan.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "textio/json_text.h"

namespace twitter {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipSpace(std::string_view s, std::size_t i) {
    while (i < s.size() && isSpace(s[i]))
        ++i;
    return i;
}

// s[i] is the opening quote; returns the index just past the closing one. Short strings (keys,
// ids) are walked byte by byte; past the first bytes memchr looks for each candidate quote, and
// one preceded by an odd run of backslashes is escaped and does not count.
std::size_t skipString(std::string_view s, std::size_t i) {
    const std::size_t shortEnd = std::min(s.size(), i + 24);
    for (++i; i < shortEnd; ++i) {
        if (s[i] == '"')
            return i + 1;
        if (s[i] == '\\')
            ++i;
    }
    const std::size_t end = endOfJsonString(s, i);
    if (end == std::string_view::npos)
        throw std::invalid_argument("JSON string not closed");
    return end;
}

// Skips one value starting at s[i] (after white space); returns the index just past it.
std::size_t skipValue(std::string_view s, std::size_t i) {
    int depth = 0;
    for (; i < s.size();) {
        const char c = s[i];
        if (c == '"') {
            i = skipString(s, i);
            if (depth == 0)
                return i;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                return i;  // the end of the enclosing container: a scalar just ended
            if (--depth == 0)
                return i + 1;
        } else if (depth == 0 && (c == ',' || isSpace(c))) {
            return i;
        }
        ++i;
    }
    if (depth != 0)
        throw std::invalid_argument("JSON value cut short");
    return i;
}

}  // namespace

std::vector<std::string_view> splitJsonArray(std::string_view array) {
    std::vector<std::string_view> elements;
    std::size_t i = skipSpace(array, 0);
    if (i >= array.size() || array[i] != '[')
        throw std::invalid_argument("not a JSON array");
    i = skipSpace(array, i + 1);
    if (i < array.size() && array[i] == ']')
        return elements;
    for (;;) {
        const std::size_t start = i;
        const std::size_t end = skipValue(array, i);
        if (end == start)
            throw std::invalid_argument("empty JSON array element");
        elements.push_back(array.substr(start, end - start));
        i = skipSpace(array, end);
        if (i >= array.size())
            throw std::invalid_argument("JSON array cut short");
        if (array[i] == ']')
            break;
        if (array[i] != ',')
            throw std::invalid_argument("JSON array elements not separated by ','");
        i = skipSpace(array, i + 1);
    }
    if (skipSpace(array, i + 1) != array.size())
        throw std::invalid_argument("text after the JSON array");
    return elements;
}

std::optional<std::string_view> topLevelStringMember(std::string_view object,
                                                     std::string_view key) {
    try {
        std::size_t i = skipSpace(object, 0);
        if (i >= object.size() || object[i] != '{')
            return std::nullopt;
        i = skipSpace(object, i + 1);
        while (i < object.size() && object[i] == '"') {
            const std::size_t keyEnd = skipString(object, i);
            const std::string_view name = object.substr(i + 1, keyEnd - i - 2);
            i = skipSpace(object, keyEnd);
            if (i >= object.size() || object[i] != ':')
                return std::nullopt;
            i = skipSpace(object, i + 1);
            if (i >= object.size())
                return std::nullopt;
            const std::size_t valueEnd = skipValue(object, i);
            if (name == key) {
                if (object[i] != '"')
                    return std::nullopt;
                return object.substr(i + 1, valueEnd - i - 2);
            }
            i = skipSpace(object, valueEnd);
            if (i < object.size() && object[i] == ',')
                i = skipSpace(object, i + 1);
        }
    } catch (const std::invalid_argument&) {
    }
    return std::nullopt;
}

std::string replaceLoneSurrogates(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size();) {
        const std::size_t backslash = json.find('\\', i);
        if (backslash == std::string_view::npos) {
            out.append(json.substr(i));
            break;
        }
        out.append(json.substr(i, backslash - i));
        const textio::JsonChar c = textio::decodeJsonEscape(json, backslash);
        if (c.length == 0) {  // no escape: the backslash alone
            out += '\\';
            i = backslash + 1;
        } else {
            out.append(textio::isSurrogate(c.codePoint) ? std::string_view("\\ufffd")
                                                        : json.substr(backslash, c.length));
            i = backslash + c.length;
        }
    }
    return out;
}

}  // namespace twitter
