// SPDX-License-Identifier: Apache-2.0
#include "sentiment/scorer.h"

#include <algorithm>
#include <cmath>

#include "sentiment/word_bytes.h"

namespace sentiment {

namespace {

// Turns a tokenised text into one compound score. compoundScore builds a Rules object over the
// tokens and asks it for the valence of each token except the first "but"; Rules adjusts a lexicon
// word's valence by looking at its neighbours. The steps in Rules::valence depend on their order,
// since later ones work on the value and sign that earlier ones left. The results are summed in
// two parts around that "but", weighted, pushed away from zero by punctuation, squashed into [-1,
// 1] and rounded.
constexpr double kNormalisationAlpha = 15.0;
constexpr double kExclamationEmphasis = 0.292;
constexpr std::size_t kMaxExclamations = 4;
constexpr double kQuestionEmphasis = 0.18;
constexpr std::size_t kMaxQuestionsCounted = 3;
constexpr double kManyQuestionsEmphasis = 0.96;
constexpr double kButBefore = 0.5;
constexpr double kButAfter = 1.5;
constexpr double kNeverSoScalar = 1.25;
// Boosters two and three words back count less.
constexpr double kSecondWordBack = 0.95;
constexpr double kThirdWordBack = 0.9;

// Views the tokens without copying them, so they must outlive this object. The methods keep no
// state between calls, so words can be scored in any order.
class Rules {
  public:
    explicit Rules(std::span<const Token> tokens) : t_(tokens), capsDiffer_(capsDiffer(tokens)) {}

    double valence(std::size_t i) const noexcept {
        if (!t_[i].inLexicon) {
            return 0.0;
        }
        const WordInfo& w = *t_[i].word;
        // Boosters and the "kind" of "kind of" only modify other words.
        if (w.boosterSign != 0 || (w.rule == RuleWord::kind && is(i + 1, RuleWord::of))) {
            return 0.0;
        }
        double v = w.valence;
        // Runs first because it may start again from the lexicon valence, which would throw away a
        // caps or booster change made earlier.
        v = noCheck(v, i);
        if (t_[i].allCaps && capsDiffer_) {
            v += v > 0 ? kCapsIncrement : -kCapsIncrement;
        }
        // Visits up to three preceding words, nearest first. At each, the booster is added before
        // the negation multiplies, and a flipped sign carries on to words further back. For
        // valence 1.9 with a strengthening booster right before it and a negation before that: 1.9
        // + 0.293 = 2.193, then 2.193 * -0.74 = -1.62282.
        for (std::size_t back = 0; back < 3 && back < i; ++back) {
            const std::size_t j = i - back - 1;
            // A neighbour in the lexicon neither boosts nor negates this word, even if it is also
            // a booster or negation word.
            if (inLexicon(j)) {
                continue;
            }
            double s = boosterScalar(j, v);
            if (back == 1) {
                s *= kSecondWordBack;
            } else if (back == 2) {
                s *= kThirdWordBack;
            }
            v += s;
            v = negationCheck(v, back, i);
        }
        // An idiom replaces the value, so the caps, booster and negation steps above do not affect
        // it, while the two checks below still do.
        v = idiomCheck(v, i);
        v = dampenerPhraseCheck(v, i);
        return leastCheck(v, i);
    }

  private:
    static bool capsDiffer(std::span<const Token> tokens) noexcept {
        const auto caps = static_cast<std::size_t>(
            std::count_if(tokens.begin(), tokens.end(), [](const Token& t) { return t.allCaps; }));
        return caps > 0 && caps < tokens.size();
    }

    RuleWord rule(std::size_t j) const noexcept {
        // An index past the end reads as no rule word, so callers may ask about i + 1 at the last
        // token.
        return j < t_.size() ? t_[j].rule : RuleWord::none;
    }
    bool is(std::size_t j, RuleWord r) const noexcept { return rule(j) == r; }
    bool isSoOrThis(std::size_t j) const noexcept {
        return is(j, RuleWord::so) || is(j, RuleWord::thisWord);
    }
    bool inLexicon(std::size_t j) const noexcept { return j < t_.size() && t_[j].inLexicon; }
    bool negates(std::size_t j) const noexcept {
        return t_[j].word->negation ||
               (t_[j].hasApostrophe && t_[j].lower.find("n't") != std::string_view::npos);
    }

    // "no" before a lexicon word negates it instead of counting itself.
    double noCheck(double v, std::size_t i) const noexcept {
        if (is(i, RuleWord::no) && inLexicon(i + 1)) {
            v = 0.0;
        }
        // "no" counts one or two words back, but three back only with "or" or "nor" directly
        // before the word, as for "joy" in "no fun or joy". This also overrides the zero set above
        // when one "no" follows another.
        if ((i > 0 && is(i - 1, RuleWord::no)) || (i > 1 && is(i - 2, RuleWord::no)) ||
            (i > 2 && is(i - 3, RuleWord::no) &&
             (is(i - 1, RuleWord::orWord) || is(i - 1, RuleWord::norWord)))) {
            v = t_[i].word->valence * kNegationScalar;
        }
        return v;
    }

    double boosterScalar(std::size_t j, double v) const noexcept {
        const WordInfo& w = *t_[j].word;
        if (w.boosterSign == 0) {
            return 0.0;
        }
        // Follows the sign of v, so a strengthening booster moves v away from zero and a weakening
        // one towards it: -1.9 becomes -2.193 with the former.
        double s = v < 0 ? -w.boosterScalar() : w.boosterScalar();
        if (t_[j].allCaps && capsDiffer_) {
            s += v > 0 ? kCapsIncrement : -kCapsIncrement;
        }
        return s;
    }

    // A negation `back` + 1 words before word i; "never so/this" intensifies instead and
    // "without doubt" leaves the word alone.
    double negationCheck(double v, std::size_t back, std::size_t i) const noexcept {
        const std::size_t j = i - back - 1;
        if (back == 1) {
            // Returns before negates() is asked about "never", so the sign stays: 2.0 becomes 2.5.
            if (is(j, RuleWord::never) && isSoOrThis(i - 1)) {
                return v * kNeverSoScalar;
            }
            if (is(j, RuleWord::without) && is(i - 1, RuleWord::doubt)) {
                return v;
            }
        } else if (back == 2) {
            if (is(j, RuleWord::never) && (isSoOrThis(i - 2) || isSoOrThis(i - 1))) {
                return v * kNeverSoScalar;
            }
            if (is(j, RuleWord::without) &&
                (is(i - 2, RuleWord::doubt) || is(i - 1, RuleWord::doubt))) {
                return v;
            }
        }
        return negates(j) ? v * kNegationScalar : v;
    }

    bool matchesAt(const Idiom& idiom, std::size_t start) const noexcept {
        if (start + idiom.length > t_.size()) {
            return false;
        }
        for (std::size_t k = 0; k < idiom.length; ++k) {
            if (t_[start + k].lower != idiom.words[k]) {
                return false;
            }
        }
        return true;
    }

    // A word inside an idiom takes the idiom's valence. Only the idiom's first lexicon word
    // carries it, so "bad ass" counts once, not once per word.
    double idiomCheck(double v, std::size_t i) const noexcept {
        if (!t_[i].word->inIdiom) {
            return v;
        }
        for (const Idiom& idiom : idioms()) {
            for (std::size_t k = 0; k < idiom.length && k <= i; ++k) {
                if (idiom.words[k] != t_[i].lower || !matchesAt(idiom, i - k)) {
                    continue;
                }
                for (std::size_t m = i - k; m < i; ++m) {
                    if (inLexicon(m)) {
                        return 0.0;
                    }
                }
                return idiom.valence;
            }
        }
        return v;
    }

    // "kind of", "sort of", "just enough" one or two words back lower the word's strength.
    double dampenerPhraseCheck(double v, std::size_t i) const noexcept {
        const auto phraseAt = [&](std::size_t start) {
            if (!t_[start].word->startsDampener) {
                return false;
            }
            for (const DampenerPhrase& p : dampenerPhrases()) {
                if (t_[start].lower == p.first && t_[start + 1].lower == p.second) {
                    return true;
                }
            }
            return false;
        };
        // The phrase stands directly before the word (i - 2) or with one word between (i - 3), so
        // start + 1 stays below i. If both match, v still shifts only once: 1.9 becomes 1.607.
        if ((i >= 2 && phraseAt(i - 2)) || (i >= 3 && phraseAt(i - 3))) {
            v += v < 0 ? -kBoosterDecrement : kBoosterDecrement;
        }
        return v;
    }

    // "least" before a word negates it, except in "at least" and "very least".
    double leastCheck(double v, std::size_t i) const noexcept {
        if (i == 0 || !is(i - 1, RuleWord::least) || inLexicon(i - 1)) {
            return v;
        }
        if (i > 1 && (is(i - 2, RuleWord::at) || is(i - 2, RuleWord::very))) {
            return v;
        }
        return v * kNegationScalar;
    }

    std::span<const Token> t_;
    bool capsDiffer_;
};

double punctuationEmphasis(std::string_view text) noexcept {
    const std::size_t exclamations =
        std::min(word_bytes::countByte(text.data(), text.size(), '!'), kMaxExclamations);
    const std::size_t questions = word_bytes::countByte(text.data(), text.size(), '?');
    double emphasis = static_cast<double>(exclamations) * kExclamationEmphasis;
    // One question mark adds nothing, two add 0.36, three 0.54, and four or more a flat 0.96.
    if (questions > 1) {
        emphasis += questions <= kMaxQuestionsCounted
                        ? static_cast<double>(questions) * kQuestionEmphasis
                        : kManyQuestionsEmphasis;
    }
    return emphasis;
}

}  // namespace

double compoundScore(std::span<const Token> tokens, std::string_view text) noexcept {
    const Rules rules(tokens);
    // A contrast: what follows the first "but" counts more than what precedes it.
    double beforeBut = 0.0;
    double afterBut = 0.0;
    bool seenBut = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // Only the first "but" splits the text; a later one goes through valence(). The rules
        // still look back across the split.
        if (!seenBut && tokens[i].rule == RuleWord::but) {
            seenBut = true;  // "but" itself has no valence
            continue;
        }
        (seenBut ? afterBut : beforeBut) += rules.valence(i);
    }
    double sum = seenBut ? beforeBut * kButBefore + afterBut * kButAfter : beforeBut;
    if (sum == 0.0) {
        return 0.0;
    }
    // Added only once the sum is known not to be zero, so punctuation alone gives no score. A sum
    // of 1.9 with one "!" becomes 2.192, and 2.192 / sqrt(4.804864 + 15) rounds to 0.4926.
    const double emphasis = punctuationEmphasis(text);
    sum += sum > 0 ? emphasis : -emphasis;
    const double compound = std::clamp(sum / std::sqrt(sum * sum + kNormalisationAlpha), -1.0, 1.0);
    // The published score is rounded to four decimals; that also makes a sum that cancels to
    // a rounding error neutral rather than faintly positive or negative.
    const double rounded = std::round(compound * 10000.0) / 10000.0;
    // Rounding a tiny negative value gives -0.0; this returns plain 0.0 instead.
    return rounded == 0.0 ? 0.0 : rounded;
}

}  // namespace sentiment
