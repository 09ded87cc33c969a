// SPDX-License-Identifier: Apache-2.0
#include "sentiment/analyser.h"

#include <cstring>
#include <memory>
#include <vector>

#include "sentiment/embedded_lexicon.h"
#include "sentiment/scorer.h"
#include "sentiment/text_normalizer.h"
#include "sentiment/tokenizer.h"
#include "sentiment/word_bytes.h"
#include "sentiment/word_table.h"

namespace sentiment {

struct Analyser::Lexicon {
    WordTable words{embeddedLexicon()};
};

namespace {

// A byte buffer that only grows and is never filled in advance.
class ByteBuffer {
  public:
    char* reserve(std::size_t size) {
        if (size > capacity_) {
            bytes_ = std::make_unique_for_overwrite<char[]>(size);
            capacity_ = size;
        }
        return bytes_.get();
    }

    // A rare huge text should not pin its buffer for the life of the thread.
    void shrinkIfAbove(std::size_t limit) noexcept {
        if (capacity_ > limit) {
            bytes_.reset();
            capacity_ = 0;
        }
    }

  private:
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0;
};

// Per-thread buffers reused from text to text, so scoring allocates only when a text is longer
// than any before it on that thread.
struct Scratch {
    ByteBuffer text;
    ByteBuffer lower;
    std::vector<TokenSpan> spans;
    std::vector<Token> tokens;
};

// Lower-cases the token into `lower` (same offsets) while hashing it and noting its capitals
// and apostrophes, eight bytes at a time: one pass for all that the lookup and rules need.
// Both buffers have word_bytes::kPadding spare bytes at the end.
Token readToken(const char* text, TokenSpan span, char* lower, const WordTable& words) noexcept {
    using namespace word_bytes;
    std::uint64_t h = kHashSeed;
    std::uint64_t upper = 0;
    std::uint64_t lowerCase = 0;
    std::uint64_t apostrophes = 0;
    for (std::size_t k = 0; k < span.length; k += 8) {
        const std::uint64_t x = firstBytes(load8(text + span.begin + k), span.length - k);
        const std::uint64_t u = upperMask(x);
        upper |= u;
        lowerCase |= lowerMask(x);
        apostrophes |= inRange(x, '\'', '\'');
        const std::uint64_t l = x | (u >> 2);
        store8(lower + span.begin + k, l);
        h = hashStep(h, l);
    }
    const std::string_view word(lower + span.begin, span.length);
    const WordInfo* info = words.findPadded(word, hashFinish(h, span.length));
    return {word,      info, upper != 0 && lowerCase == 0, apostrophes != 0, info->inLexicon,
            info->rule};
}

}  // namespace

Analyser::Analyser() : lexicon_(std::make_unique<const Lexicon>()) {}

Analyser::~Analyser() = default;

double Analyser::polarity(std::string_view text) const noexcept {
    try {
        thread_local Scratch s;
        const std::size_t capacity = normalizedCapacity(text.size());
        char* const normalized = s.text.reserve(capacity);
        const std::size_t length = normalizeText(text, normalized);
        // Blanks after the text end the last token for the tokeniser's eight-byte scan.
        std::memset(normalized + length, ' ', word_bytes::kPadding);
        const std::string_view view(normalized, length);
        tokenize(view, s.spans);
        // Tokens write their lower-case bytes eight at a time, past their end as well.
        char* const lower = s.lower.reserve(length + 2 * word_bytes::kPadding);
        s.tokens.clear();
        for (const TokenSpan& span : s.spans) {
            s.tokens.push_back(readToken(normalized, span, lower, lexicon_->words));
        }
        const double score = compoundScore(s.tokens, view);
        constexpr std::size_t kKeptBufferBytes = std::size_t{4} << 20;
        s.text.shrinkIfAbove(kKeptBufferBytes);
        s.lower.shrinkIfAbove(kKeptBufferBytes);
        if (s.tokens.capacity() * sizeof(Token) > kKeptBufferBytes) {
            s.tokens = {};
            s.spans = {};
        }
        return score;
    } catch (...) {
        // Only running out of memory can throw here; a text that cannot be scored is neutral.
        return 0.0;
    }
}

const Analyser& Analyser::shared() {
    static const Analyser analyser;
    return analyser;
}

}  // namespace sentiment
