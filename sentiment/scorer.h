// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <span>
#include <string_view>

#include "sentiment/word_table.h"

namespace sentiment {

struct Token {
    std::string_view lower;  // the token's text, lower-cased
    const WordInfo* word;    // never null: unknown words point to WordTable::unknown()
    bool allCaps;            // has cased letters, all of them capitals
    bool hasApostrophe;      // may contain "n't"
    // Copies of word->inLexicon and word->rule, which the rules read for every token and its
    // neighbours: one cache line per few tokens instead of a pointer to follow each time.
    bool inLexicon;
    RuleWord rule;
};

// The compound score in [-1, 1] of a tokenised text: the valence rules per token, the "but"
// rule, emphasis from the exclamation and question marks of `text`, then x / sqrt(x² + 15),
// rounded to four decimals. Exactly 0 when the valences sum to 0.
double compoundScore(std::span<const Token> tokens, std::string_view text) noexcept;

}  // namespace sentiment
