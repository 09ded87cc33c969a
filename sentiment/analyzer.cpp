#include "sentiment/analyzer.h"

#include <string>
#include <vector>

#include "sentiment/ascii.h"
#include "sentiment/embedded_lexicon.h"
#include "sentiment/scorer.h"
#include "sentiment/text_normalizer.h"
#include "sentiment/tokenizer.h"
#include "sentiment/word_table.h"

namespace sentiment {

struct Analyzer::Lexicon {
    WordTable words{embeddedLexicon()};
};

namespace {

// Per-thread buffers reused from text to text, so scoring allocates only when a text is longer
// than any before it on that thread.
struct Scratch {
    std::string text;
    std::string lower;
    std::vector<TokenSpan> spans;
    std::vector<Token> tokens;
    std::vector<double> valences;
};

// Lower-cases `token` into `lower` (same offsets) while hashing it and noting its capitals:
// one pass over the token's bytes for everything the lookup and the rules need of it.
Token readToken(std::string_view text, TokenSpan span, std::string& lower,
                const WordTable& words) noexcept {
    std::uint32_t h = WordTable::kHashSeed;
    std::uint8_t classes = 0;
    for (std::size_t k = span.begin; k < span.begin + span.length; ++k) {
        const char c = text[k];
        const std::uint8_t cls = ascii::classOf(c);
        classes |= cls;
        const char l = cls == ascii::kUpper ? static_cast<char>(c | 0x20) : c;
        lower[k] = l;
        h = WordTable::hashStep(h, l);
    }
    const std::string_view word(lower.data() + span.begin, span.length);
    const WordInfo* info = words.find(word, h);
    const bool allCaps = (classes & (ascii::kUpper | ascii::kLower)) == ascii::kUpper;
    return {word, info != nullptr ? *info : WordInfo{}, allCaps};
}

}  // namespace

Analyzer::Analyzer() : lexicon_(std::make_unique<const Lexicon>()) {}

Analyzer::~Analyzer() = default;

double Analyzer::polarity(std::string_view text) const noexcept {
    try {
        thread_local Scratch s;
        normalizeText(text, s.text);
        tokenize(s.text, s.spans);
        s.lower.resize(s.text.size());
        s.tokens.clear();
        for (const TokenSpan& span : s.spans) {
            s.tokens.push_back(readToken(s.text, span, s.lower, lexicon_->words));
        }
        return compoundScore(s.tokens, s.text, s.valences);
    } catch (...) {
        // Only running out of memory can throw here; a text that cannot be scored is neutral.
        return 0.0;
    }
}

const Analyzer& Analyzer::shared() {
    static const Analyzer analyzer;
    return analyzer;
}

}  // namespace sentiment
