#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sentiment/rule_words.h"

namespace sentiment {

// What the rules know about one lower-case word.
struct WordInfo {
    double valence = 0.0;        // lexicon mean valence, when inLexicon
    double boosterScalar = 0.0;  // non-zero for boosters and dampeners
    bool inLexicon = false;
    bool negation = false;        // in the negation list
    bool inIdiom = false;         // some idiom contains this word
    bool startsDampener = false;  // first word of a dampener phrase ("kind" of "kind of")
    RuleWord rule = RuleWord::none;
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

    std::size_t size() const noexcept { return infos_.size(); }

  private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t keyOffset = 0;
        std::uint32_t keyLength = 0;
        std::uint32_t info = kEmpty;
    };
    static constexpr std::uint32_t kEmpty = 0xffffffffu;

    std::vector<Slot> slots_;
    std::string keys_;
    std::vector<WordInfo> infos_;
    std::size_t mask_ = 0;
    std::size_t maxKeyLength_ = 0;
};

}  // namespace sentiment
