#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sentiment/rule_words.h"

namespace sentiment {

// What the rules know about one lower-case word; a default WordInfo is an unknown word.
// Kept small: it lives in the lookup table's slots and is copied into every token.
struct WordInfo {
    double valence = 0.0;          // lexicon mean valence, when inLexicon
    std::int8_t boosterSign = 0;   // +1 booster, -1 dampener, 0 neither
    bool inLexicon = false;
    bool negation = false;         // in the negation list
    bool inIdiom = false;          // some idiom contains this word
    bool startsDampener = false;   // first word of a dampener phrase ("kind" of "kind of")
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
    const WordInfo* find(std::string_view lowerWord) const noexcept {
        return find(lowerWord, hash(lowerWord));
    }
    // The same, with `wordHash` == hash(lowerWord) computed by the caller along the way.
    const WordInfo* find(std::string_view lowerWord, std::uint32_t wordHash) const noexcept;

    // FNV-1a: words are short, so a byte loop beats anything that needs set-up.
    static constexpr std::uint32_t kHashSeed = 2166136261u;
    static constexpr std::uint32_t hashStep(std::uint32_t h, char c) noexcept {
        return (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    static constexpr std::uint32_t hash(std::string_view word) noexcept {
        std::uint32_t h = kHashSeed;
        for (const char c : word) {
            h = hashStep(h, c);
        }
        return h;
    }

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
