// SPDX-License-Identifier: Apache-2.0
#pragma once

// JSON as a strict parser reads it, JSON string content as the program reads even when it is
// broken, and v1.1's HTML escaping of a decoded text, as the fuzz targets' yardstick for the
// scanners and the reshaping under test.

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "reference_utf8.h"

namespace fuzz {

// The text parsed strictly, or a discarded value. The parser takes a NUL byte for the end of the
// input and ignores what follows, so a text holding one is refused here.
inline nlohmann::json strictJson(std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

// For a text strictJson accepts: true when no object in it names a member twice and no member
// name is written with an escape. JSON leaves the meaning of a repeated name open, and a scanner
// that compares names as written may not decode them; the service does neither.
inline bool namesPlainAndUnique(std::string_view text) {
    bool unique = true;
    std::vector<std::set<std::string>> open;
    const nlohmann::json::parser_callback_t onEvent = [&](int, nlohmann::json::parse_event_t event,
                                                          nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::object_start)
            open.emplace_back();
        else if (event == nlohmann::json::parse_event_t::object_end && !open.empty())
            open.pop_back();
        else if (event == nlohmann::json::parse_event_t::key && !open.empty())
            unique = open.back().insert(parsed.get<std::string>()).second && unique;
        return true;
    };
    static_cast<void>(nlohmann::json::parse(text, onEvent, false));
    if (!unique)
        return false;
    // In valid JSON a string is a member name exactly when a colon follows it.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"')
            continue;
        bool escaped = false;
        std::size_t end = i + 1;
        for (; end < text.size() && text[end] != '"'; ++end) {
            if (text[end] == '\\') {
                escaped = true;
                ++end;
            }
        }
        std::size_t after = end + 1;
        while (after < text.size() && (text[after] == ' ' || text[after] == '\t' ||
                                       text[after] == '\n' || text[after] == '\r'))
            ++after;
        if (escaped && after < text.size() && text[after] == ':')
            return false;
        i = end;
    }
    return true;
}

inline void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The UTF-16 unit of the \uXXXX escape at text[at], or -1.
inline long referenceUnitAt(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    long unit = 0;
    for (std::size_t k = at + 2; k < at + 6; ++k) {
        const char c = text[k];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// JSON string content (escapes left in), however broken, read as UTF-8 text: the escapes of the
// grammar, a backslash that begins none as itself, a lone surrogate escape as U+FFFD, and UTF-8 by
// the standard's table with one U+FFFD for each maximal subpart of a malformed sequence.
inline std::string referenceContentReading(std::string_view text) {
    static constexpr std::string_view kNamed = "\"\\/bfnrt";
    static constexpr std::string_view kMeant = "\"\\/\b\f\n\r\t";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\\') {
            const std::size_t named = i + 1 < text.size() ? kNamed.find(text[i + 1]) : kNamed.npos;
            const long unit = referenceUnitAt(text, i);
            if (named != kNamed.npos) {
                out += kMeant[named];
                i += 2;
            } else if (unit >= 0xD800 && unit <= 0xDBFF && referenceUnitAt(text, i + 6) >= 0xDC00 &&
                       referenceUnitAt(text, i + 6) <= 0xDFFF) {
                const long low = referenceUnitAt(text, i + 6);
                appendUtf8(out, static_cast<unsigned long>(0x10000 + ((unit - 0xD800) << 10) +
                                                           (low - 0xDC00)));
                i += 12;
            } else if (unit >= 0xD800 && unit <= 0xDFFF) {
                appendUtf8(out, 0xFFFD);
                i += 6;
            } else if (unit >= 0) {
                appendUtf8(out, static_cast<unsigned long>(unit));
                i += 6;
            } else {
                out += '\\';
                ++i;
            }
        } else if (const auto c = referenceChar(text, i)) {
            out.append(text.substr(i, c->length));
            i += c->length;
        } else {
            appendUtf8(out, 0xFFFD);
            i += referenceMaximalSubpart(text, i);
        }
    }
    return out;
}

// v1.1's HTML escaping of a decoded text: & < > as entities, an entity already there kept.
inline std::string htmlEscaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = text.substr(i + 1);
        if (text[i] == '&' &&
            !(rest.starts_with("amp;") || rest.starts_with("lt;") || rest.starts_with("gt;")))
            out += "&amp;";
        else if (text[i] == '<')
            out += "&lt;";
        else if (text[i] == '>')
            out += "&gt;";
        else
            out += text[i];
    }
    return out;
}

}  // namespace fuzz
