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

bool allCaps(std::string_view token) noexcept {
    bool upper = false;
    for (const char c : token) {
        if (isAsciiLower(c)) {
            return false;
        }
        upper = upper || isAsciiUpper(c);
    }
    return upper;
}

}  // namespace

Analyzer::Analyzer() : lexicon_(std::make_unique<const Lexicon>()) {}

Analyzer::~Analyzer() = default;

double Analyzer::polarity(std::string_view text) const noexcept {
    try {
        thread_local Scratch s;
        normalizeText(text, s.text);
        s.lower.resize(s.text.size());
        for (std::size_t k = 0; k < s.text.size(); ++k) {
            s.lower[k] = toLowerAscii(s.text[k]);
        }
        tokenize(s.text, s.spans);
        s.tokens.clear();
        const std::string_view lower = s.lower;
        const std::string_view original = s.text;
        for (const TokenSpan& span : s.spans) {
            const std::string_view word = lower.substr(span.begin, span.length);
            s.tokens.push_back({word, lexicon_->words.find(word),
                                allCaps(original.substr(span.begin, span.length))});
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
