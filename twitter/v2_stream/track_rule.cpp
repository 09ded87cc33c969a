// SPDX-License-Identifier: Apache-2.0
#include "twitter/v2_stream/track_rule.h"

#include <vector>

namespace twitter {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isWordByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           u >= 0x80;  // letters of other scripts stay as they are
}

// A word v2 reads as the plain keyword, hashtag, mention or cashtag it is.
bool isPlain(std::string_view word) {
    if (word == "OR" || word == "AND")
        return false;
    std::size_t i = 0;
    if (word[0] == '#' || word[0] == '@' || word[0] == '$')
        i = 1;
    if (i == word.size())
        return false;
    for (; i < word.size(); ++i) {
        if (!isWordByte(word[i]))
            return false;
    }
    return true;
}

std::string quoted(std::string_view word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::vector<std::string> wordsOf(std::string_view phrase) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < phrase.size()) {
        while (i < phrase.size() && isBlank(phrase[i]))
            ++i;
        const std::size_t start = i;
        while (i < phrase.size() && !isBlank(phrase[i]))
            ++i;
        if (i > start) {
            const std::string_view word = phrase.substr(start, i - start);
            words.push_back(isPlain(word) ? std::string(word) : quoted(word));
        }
    }
    return words;
}

}  // namespace

std::string trackRule(std::string_view track) {
    std::vector<std::vector<std::string>> phrases;
    for (std::size_t at = 0; at <= track.size();) {
        const std::size_t comma = std::min(track.find(',', at), track.size());
        std::vector<std::string> words = wordsOf(track.substr(at, comma - at));
        if (!words.empty())
            phrases.push_back(std::move(words));
        at = comma + 1;
    }
    std::string rule;
    for (const auto& words : phrases) {
        if (!rule.empty())
            rule += " OR ";
        const bool group = phrases.size() > 1 && words.size() > 1;
        if (group)
            rule += '(';
        for (std::size_t k = 0; k < words.size(); ++k) {
            if (k > 0)
                rule += ' ';
            rule += words[k];
        }
        if (group)
            rule += ')';
    }
    return rule;
}

}  // namespace twitter
