// SPDX-License-Identifier: Apache-2.0
#include "sentiment/word_table.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "sentiment/ascii.h"
#include "sentiment/word_bytes.h"

namespace sentiment {

namespace {

// Builds the word lookup table from the lexicon text and the rule-word lists, and answers lookups
// in it. The constructor first merges both sources in a map, so a word with a valence and a rule
// role becomes one entry, then copies the entries into a hash table with linear probing whose keys
// lie end to end in one string. find() copies its word to a padded buffer, while findPadded(),
// which does the search, expects padding and hash from its caller.
struct Pending {
    WordInfo info;
    bool lowerCaseSource = false;
};

std::string lowerCopy(std::string_view word) {
    std::string lower(word);
    for (char& c : lower) {
        c = toLowerAscii(c);
    }
    return lower;
}

void addLexicon(std::string_view text, std::unordered_map<std::string, Pending>& words) {
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        const std::size_t tab = line.find('\t');
        if (tab == 0 || tab == std::string_view::npos) {
            throw std::runtime_error("sentiment lexicon line " + std::to_string(lineNumber) +
                                     ": no token and valence");
        }
        const std::string_view token = line.substr(0, tab);
        std::string_view rest = line.substr(tab + 1);
        rest = rest.substr(0, rest.find('\t'));
        double valence = 0.0;
        const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), valence);
        // The whole field must be a number: an empty one, or one with a blank or a leading '+', is
        // refused.
        if (ec != std::errc{} || ptr != rest.data() + rest.size()) {
            throw std::runtime_error("sentiment lexicon line " + std::to_string(lineNumber) +
                                     ": bad valence");
        }
        // Lookups are lower-case. Where a lower-case entry and a capitalised one (":P", ":p")
        // fold together, the lower-case one wins, as in the published method, which never
        // reaches capitalised entries; among equals the later line wins.
        std::string key = lowerCopy(token);
        const bool lowerCaseSource = key == token;
        Pending& entry = words[std::move(key)];
        // The one case skipped is a capitalised entry that comes after a lower-case one.
        if (!entry.info.inLexicon || lowerCaseSource || !entry.lowerCaseSource) {
            entry.info.inLexicon = true;
            entry.info.valence = valence;
            entry.lowerCaseSource = lowerCaseSource;
        }
    }
}

// operator[] adds a word the lexicon lacks, with inLexicon left false, so it can play its rule
// part without a valence. Keys are not folded here, so the lists must be in lower case to match
// lookups.
void addRuleWords(std::unordered_map<std::string, Pending>& words) {
    for (const Booster& b : boosters()) {
        words[std::string(b.word)].info.boosterSign = b.scalar > 0 ? 1 : -1;
    }
    for (const std::string_view w : negationWords()) {
        words[std::string(w)].info.negation = true;
    }
    for (const NamedRuleWord& w : namedRuleWords()) {
        words[std::string(w.word)].info.rule = w.rule;
    }
    for (const Idiom& idiom : idioms()) {
        for (std::size_t k = 0; k < idiom.length; ++k) {
            words[std::string(idiom.words[k])].info.inIdiom = true;
        }
    }
    for (const DampenerPhrase& p : dampenerPhrases()) {
        words[std::string(p.first)].info.startsDampener = true;
    }
}

}  // namespace

WordTable::WordTable(std::string_view lexiconText) {
    std::unordered_map<std::string, Pending> words;
    words.reserve(8192);
    addLexicon(lexiconText, words);
    addRuleWords(words);

    // At most half full, so probes stay short.
    const std::size_t capacity = std::bit_ceil(words.size() * 2 + 1);
    slots_.assign(capacity, Slot{});
    // The capacity is a power of two, so h & mask_ is h modulo capacity: 3 words give bit_ceil(7)
    // = 8 slots and mask 7. At least one slot stays empty, which findPadded() needs to end its
    // loop.
    mask_ = capacity - 1;
    for (const auto& [key, pending] : words) {
        // Key lengths fit the 8 bits of keyRef (the longest word has 19 letters) and the
        // offsets its 24.
        if (key.empty() || key.size() > 0xff || keys_.size() + key.size() > 0xffffff) {
            throw std::runtime_error("sentiment lexicon: word too long or lexicon too large");
        }
        // hash() reads eight bytes at a time, which can run past the end of the key.
        std::string padded = key;
        padded.append(word_bytes::kPadding, '\0');
        const std::uint32_t h = word_bytes::hash(padded.data(), key.size());
        std::size_t index = h & mask_;
        // 0 marks a free slot. Empty keys are refused above, so the length byte keeps a used
        // slot's keyRef from being 0.
        while (slots_[index].keyRef != 0) {
            index = (index + 1) & mask_;
        }
        Slot& slot = slots_[index];
        slot.info = pending.info;
        slot.hash = h;
        slot.keyRef = static_cast<std::uint32_t>(keys_.size() << 8 | key.size());
        keys_ += key;
        maxKeyLength_ = std::max(maxKeyLength_, key.size());
    }
    // Lets equal() read eight bytes from any position in the last key.
    keys_.append(word_bytes::kPadding, '\0');
    size_ = words.size();
}

const WordInfo* WordTable::find(std::string_view lowerWord) const noexcept {
    // Must come before the copy: keys have at most 255 bytes, so a word that passes fits the
    // buffer with its padding.
    if (lowerWord.size() > maxKeyLength_) {
        return nullptr;
    }
    char padded[256 + word_bytes::kPadding] = {};
    std::memcpy(padded, lowerWord.data(), lowerWord.size());
    const std::string_view word(padded, lowerWord.size());
    const WordInfo* info = findPadded(word, word_bytes::hash(padded, word.size()));
    return info == &unknown() ? nullptr : info;
}

// Returns the same object on each call, so find() can recognise it by address.
const WordInfo& WordTable::unknown() noexcept {
    static constexpr WordInfo kUnknown{};
    return kUnknown;
}

// h must be word_bytes::hash of this same word, and eight bytes must be readable from any position
// inside it.
const WordInfo* WordTable::findPadded(std::string_view lowerWord, std::uint32_t h) const noexcept {
    if (lowerWord.size() > maxKeyLength_ || slots_.empty()) {
        return &unknown();
    }
    for (std::size_t index = h & mask_;; index = (index + 1) & mask_) {
        const Slot& slot = slots_[index];
        if (slot.keyRef == 0) {
            return &unknown();
        }
        // Hash and length are compared first, so bytes are read only for a likely match; they then
        // settle hash collisions.
        if (slot.hash == h && (slot.keyRef & 0xffu) == lowerWord.size() &&
            word_bytes::equal(keys_.data() + (slot.keyRef >> 8), lowerWord.data(),
                              lowerWord.size())) {
            return &slot.info;
        }
    }
}

}  // namespace sentiment
