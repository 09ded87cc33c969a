// SPDX-License-Identifier: Apache-2.0
#pragma once

// JSON as a strict parser reads it, and v1.1's HTML escaping of a decoded text, as the fuzz
// targets' yardstick for the scanners and the reshaping under test.

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <string_view>
#include <vector>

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
