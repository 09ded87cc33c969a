// SPDX-License-Identifier: Apache-2.0
#include "demo/sample/rule_words.h"

namespace sample {

std::string ruleWords(std::string_view rule) {
    std::string out;
    std::string word;
    bool quoted = false;
    // Adds the word under way; false at a bare OR, which ends the first alternative.
    const auto endWord = [&] {
        if (!quoted && word == "OR") {
            return false;
        }
        if (!word.empty()) {
            if (!out.empty()) {
                out += ' ';
            }
            out += word;
        }
        word.clear();
        quoted = false;
        return true;
    };
    for (std::size_t i = 0; i < rule.size(); ++i) {
        const char c = rule[i];
        if (c == '"') {
            // Up to the closing quote, a backslash taking the next character as it is.
            quoted = true;
            for (++i; i < rule.size() && rule[i] != '"'; ++i) {
                if (rule[i] == '\\' && i + 1 < rule.size()) {
                    ++i;
                }
                word += rule[i];
            }
        } else if (c == ' ' || c == '(' || c == ')') {
            if (!endWord()) {
                return out;
            }
        } else {
            word += c;
        }
    }
    endWord();
    return out;
}

}  // namespace sample
