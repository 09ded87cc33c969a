// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sentiment/rule_words.h"

namespace sentiment {

// What the rules know about one lower-case word; a default WordInfo is an unknown word.
// Kept small: it lives inside the lookup table's slots.
struct WordInfo {
    double valence = 0.0;         // lexicon mean valence, when inLexicon
    std::int8_t boosterSign = 0;  // +1 booster, -1 dampener, 0 neither
    bool inLexicon = false;
    bool negation = false;        // in the negation list
    bool inIdiom = false;         // some idiom contains this word
    bool startsDampener = false;  // first word of a dampener phrase ("kind" of "kind of")
    RuleWord rule = RuleWord::none;

    double boosterScalar() const noexcept { return boosterSign * kBoosterIncrement; }
};

// Every word the analyser knows, found by its lower-case text. Built once from the lexicon text
// and the rule word lists, then read-only: an open-addressing table over one key buffer, so a
// lookup is a hash, a probe or two and one compare, without allocating.
class WordTable {
  public:
    // Parses lexicon lines "token<TAB>valence<TAB>...". Throws std::runtime_error on a line
    // without a valid valence.
    explicit WordTable(std::string_view lexiconText);

    // nullptr when the word is unknown. `lowerWord` must already be lower-case.
    const WordInfo* find(std::string_view lowerWord) const noexcept;

    // The hot-path lookup: `lowerWord` lies in a buffer with word_bytes::kPadding readable
    // bytes after it, and `wordHash` is word_bytes::hash of it, computed along the way.
    // Returns &unknown() rather than nullptr, so callers need no test.
    const WordInfo* findPadded(std::string_view lowerWord, std::uint32_t wordHash) const noexcept;

    static const WordInfo& unknown() noexcept;

    std::size_t size() const noexcept { return size_; }

  private:
    // The info sits in the slot itself, so a lookup touches the slot and the key bytes only.
    struct Slot {
        WordInfo info;
        std::uint32_t hash = 0;
        std::uint32_t keyRef = 0;  // key offset << 8 | key length; 0 for an empty slot
    };

    std::vector<Slot> slots_;
    std::string keys_;
    std::size_t mask_ = 0;
    std::size_t maxKeyLength_ = 0;
    std::size_t size_ = 0;
};

}  // namespace sentiment
