// SPDX-License-Identifier: Apache-2.0
// The published rules, one row each, with the expected compound worked out by hand from the
// lexicon values named in the comment: compound = s / sqrt(s² + 15), rounded to 4 decimals.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "sentiment/analyser.h"

namespace {

struct Row {
    std::string_view text;
    double expected;
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << '"' << row.text << "\" -> " << row.expected;
}

// A row's name: its place and the letters and digits of its text.
std::string rowName(const testing::TestParamInfo<Row>& info) {
    std::string name = std::to_string(info.index);
    for (const char c : info.param.text) {
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (word) {
            name += c;
        } else if (name.back() != '_') {
            name += '_';
        }
    }
    return name.substr(0, 48);
}

class AnalyserRules : public testing::TestWithParam<Row> {};

TEST_P(AnalyserRules, ScoresAsWorkedOut) {
    EXPECT_DOUBLE_EQ(sentiment::Analyser::shared().polarity(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    LexiconWordsAndNormalisation, AnalyserRules,
    testing::ValuesIn(std::vector<Row>{
        {"The book was good.", 0.4404},  // good 1.9: 1.9 / sqrt(3.61 + 15)
        {"The book was GOOD", 0.5622},   // capitals among lower case: 1.9 + 0.733
        {"GOOD BOOK", 0.4404},           // all capitals: no emphasis, 1.9
        {"good great", 0.7906},          // 1.9 + 3.1 = 5.0
        {"Good, good, good, good, good, good, good, good.", 0.9690},  // 8 × 1.9 = 15.2
    }),
    rowName);

INSTANTIATE_TEST_SUITE_P(
    Negation, AnalyserRules,
    testing::ValuesIn(std::vector<Row>{
        {"The book was not good", -0.3412},     // 1.9 × -0.74 = -1.406
        {"not a good book", -0.3412},           // negation two words back, same factor
        {"not really a good", -0.3843},         // three back: (1.9 + 0.293 × 0.95) × -0.74
        {"not that big a good", 0.4404},        // four back: out of reach, 1.9
        {"I didn't like it", -0.2755},          // like 1.5 × -0.74 = -1.11
        {"it couldn't've been good", -0.3412},  // any word containing n't negates
        {"not bad at all", 0.4310},             // bad -2.5 × -0.74 = 1.85
        {"never so good", 0.5777},              // "never so": (1.9 + 0.293) × 1.25
        {"without doubt good", 0.6136},         // doubt -1.5 × -0.74 = 1.11, plus good 1.9
    }),
    rowName);

INSTANTIATE_TEST_SUITE_P(BoostersAndDampeners, AnalyserRules,
                         testing::ValuesIn(std::vector<Row>{
                             {"very good", 0.4927},         // 1.9 + 0.293
                             {"very very good", 0.5379},    // 1.9 + 0.293 + 0.293 × 0.95
                             {"very much a good", 0.4877},  // booster three back: 1.9 + 0.293 × 0.9
                             {"slightly good", 0.3832},     // 1.9 - 0.293
                             {"very bad",
                              -0.5849},  // a booster strengthens a negative word: -2.5 - 0.293
                             {"VERY good", 0.6028},     // capital booster: 1.9 + 0.293 + 0.733
                             {"kind of good", 0.3832},  // "kind" (2.4) does not count; 1.9 - 0.293
                             {"it is kind of bad", -0.4951},  // the dampener weakens: -2.5 + 0.293
                             {"The book was only kind of good.", 0.3832},  // 1.9 - 0.293
                         }),
                         rowName);

INSTANTIATE_TEST_SUITE_P(NoLeastButAndIdioms, AnalyserRules,
                         testing::ValuesIn(std::vector<Row>{
                             {"no", -0.2960},       // no -1.2 on its own
                             {"no good", -0.3412},  // "no" before a lexicon word: 0 + 1.9 × -0.74
                             {"the least good", -0.3412},  // 1.9 × -0.74
                             {"at least good", 0.4404},    // "at least" does not negate
                             // good 1.9 × 0.5, bad -2.5 × 1.5: 0.95 - 3.75 = -2.8
                             {"The book was good, but the ending was bad", -0.5859},
                             {"bad but good", 0.3818},  // -2.5 × 0.5 + 1.9 × 1.5 = 1.6
                             {"the bomb", 0.6124},      // idiom 3 instead of bomb -2.2
                             {"kiss of death",
                              -0.3612},  // idiom -1.5, once (kiss 1.8, death -2.9 dropped)
                             {"bad ass", 0.3612},      // idiom 1.5, once
                             {"yeah right", -0.4588},  // idiom -2 instead of yeah 1.2
                         }),
                         rowName);

INSTANTIATE_TEST_SUITE_P(PunctuationEmphasis, AnalyserRules,
                         testing::ValuesIn(std::vector<Row>{
                             {"good!", 0.4926},       // 1.9 + 0.292
                             {"good!!!!!!", 0.6209},  // at most four count: 1.9 + 4 × 0.292
                             {"bad!!",
                              -0.6229},  // away from zero for a negative sum: -2.5 - 2 × 0.292
                             {"good?", 0.4404},     // a single question mark adds nothing
                             {"good??", 0.5040},    // 1.9 + 2 × 0.18
                             {"good???", 0.5330},   // 1.9 + 3 × 0.18
                             {"good????", 0.5940},  // beyond three: 1.9 + 0.96
                             {"good!?!?", 0.5919},  // 1.9 + 2 × 0.292 + 2 × 0.18 = 2.844
                         }),
                         rowName);

INSTANTIATE_TEST_SUITE_P(
    EmoticonsAndEmoji, AnalyserRules,
    testing::ValuesIn(std::vector<Row>{
        {":)", 0.4588},        // :) 2.0, kept whole despite being punctuation
        {"great :)", 0.7964},  // 3.1 + 2.0
        // sad -2.1 - 0.293; ":-(" -1.5 - 0.293 × 0.95 ("so" two back): -4.17135
        {"so sad :-(", -0.7328},
        {"I <3 it", 0.4404},                   // <3 1.9
        {"\xF0\x9F\x98\x80", 0.3612},          // U+1F600 "grinning face": grinning 1.5
        {"good\xF0\x9F\x98\x80", 0.6597},      // glued emoji still separates: 1.9 + 1.5
        {"\xE2\x9D\xA4\xEF\xB8\x8F", 0.4404},  // red heart with variation selector: <3 1.9
        {"\xF0\x9F\x98\x82", 0.4404},          // "face with tears of joy": -0.9 + 2.8
        {"\xF0\x9F\x92\x94", -0.5994},         // "broken heart" idiom -2.9
        {"\xF0\x9F\x90\xB6", 0.0},             // a dog carries no sentiment
    }),
    rowName);

// No sentiment at all gives exactly +0.0, so that the text counts as neutral.
class NoSentiment : public testing::TestWithParam<Row> {};

TEST_P(NoSentiment, IsExactlyZero) {
    const double p = sentiment::Analyser::shared().polarity(GetParam().text);
    EXPECT_EQ(p, 0.0);
    EXPECT_FALSE(std::signbit(p));
}

INSTANTIATE_TEST_SUITE_P(Texts, NoSentiment,
                         testing::ValuesIn(std::vector<Row>{
                             {"", 0},
                             {"   \n\t ", 0},
                             {"the table is brown", 0},
                             {"!!!???", 0},
                             {"very not kind of", 0},  // modifiers with nothing to modify
                             {"awful!!! :)", 0},  // -2.0 + 2.0 cancel; emphasis applies to a sum
                             {"https://t.co/abc123\"", 0},  // a link and the trailing quote
                         }),
                         rowName);

}  // namespace
