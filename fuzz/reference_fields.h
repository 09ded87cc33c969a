// SPDX-License-Identifier: Apache-2.0
#pragma once

// The cutting rule for stream message fields read word for word, and the six-line record, as the
// fuzz targets' yardstick for the code under test.

#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

// The text after the first opening, up to the next opening or the end: the piece; then the part
// of the piece before the first closing in it, or the whole piece. No opening: nothing.
inline std::optional<std::string_view> literalField(std::string_view message,
                                                    std::string_view opening,
                                                    std::string_view closing) {
    const std::size_t first = message.find(opening);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t start = first + opening.size();
    const std::size_t next = message.find(opening, start);
    const std::string_view piece = next == std::string_view::npos
                                       ? message.substr(start)
                                       : message.substr(start, next - start);
    const std::size_t close = piece.find(closing);
    return close == std::string_view::npos ? piece : piece.substr(0, close);
}

struct LiteralFields {
    std::string_view text, user, id;
};

// The three fields, or nothing when a message lacks one of their openings.
inline std::optional<LiteralFields> literalFields(std::string_view message) {
    const auto text = literalField(message, ",\"text\":\"", ",\"source\"");
    const auto user = literalField(message, ",\"screen_name\":\"", "\",\"location\"");
    const auto id = literalField(message, ",\"id\":", ",\"id_str");
    if (!text || !user || !id) {
        return std::nullopt;
    }
    return LiteralFields{*text, *user, *id};
}

inline std::string literalLink(std::string_view user, std::string_view id) {
    return "https://twitter.com/" + std::string(user) + "/status/" + std::string(id);
}

// The record: the user, tweet, link and class lines, then two empty lines, each line ending in LF.
inline std::string literalRecord(const LiteralFields& f, std::string_view classLine) {
    std::string r;
    r += "Twitter Username: ";
    r += f.user;
    r += "\n";
    r += "Tweet: ";
    r += f.text;
    r += "\n";
    r += "Link: ";
    r += literalLink(f.user, f.id);
    r += "\n";
    r += classLine;
    r += "\n";
    r += "\n";
    r += "\n";
    return r;
}

}  // namespace fuzz
