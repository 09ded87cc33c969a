// SPDX-License-Identifier: Apache-2.0
// Text as the program hands it over: cut from raw JSON, or any bytes at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sentiment/analyser.h"

namespace {

using namespace std::string_view_literals;

// Both views point at string literals, which outlive the rows, so copying a row into the parameter
// list is fine. The name becomes the last part of the test's name.
struct EscapedRow {
    const char* name;
    std::string_view raw;      // as cut from the JSON, trailing quote included
    std::string_view decoded;  // the same text as a person reads it
};

// GoogleTest finds this by argument-dependent lookup. PrintToString on a std::string escapes bytes
// that do not print, so a failing row shows its exact bytes rather than garbled text.
void PrintTo(const EscapedRow& row, std::ostream* os) {
    *os << testing::PrintToString(std::string(row.raw));
}

class EscapedForm : public testing::TestWithParam<EscapedRow> {};

// The raw text must score like its decoded form, which shows that the escapes and the closing
// quote neither add sentiment nor hide any. The check against zero comes first because two texts
// that both lost their sentiment would also compare equal.
TEST_P(EscapedForm, ScoresLikeTheDecodedForm) {
    const sentiment::Analyser& analyser = sentiment::Analyser::shared();
    const double decoded = analyser.polarity(GetParam().decoded);
    EXPECT_NE(decoded, 0.0) << "the row must carry sentiment to show anything";
    EXPECT_DOUBLE_EQ(analyser.polarity(GetParam().raw), decoded);
}

// The raw strings need the delimiter j: "great :)" followed by a quote holds the pair that would
// end a plain raw string. Two rows share one raw text and differ in the decoded side, once with
// U+2019 and once with an ASCII apostrophe, so both spellings must give the same score. Names must
// be unique and made of letters, digits or underscores, as the last argument uses them for the
// test names.
INSTANTIATE_TEST_SUITE_P(
    Texts, EscapedForm,
    testing::Values(
        // The trailing quote would glue onto the emoticon and hide it.
        EscapedRow{"QuoteAfterSmiley", R"j(great :)")j", "great :)"},
        EscapedRow{"QuoteAfterFrown", R"j(so sad :-(")j", "so sad :-("},
        EscapedRow{"NewLine", R"j(first line\nsecond line is awful")j",
                   "first line\nsecond line is awful"},
        EscapedRow{"SlashTabCrLf", R"j(so \/good\/\tthing\r\n")j", "so /good/\tthing\r\n"},
        EscapedRow{"EscapedQuotes", R"j(She said \"awesome\"")j", R"j(She said "awesome")j"},
        EscapedRow{"EscapedBackslashBeforeQuote", R"j(ends with a backslash good\\")j",
                   R"j(ends with a backslash good\)j"},
        // U+2019 apostrophe: "can’t" negates like "can't".
        EscapedRow{"CurlyApostrophe", R"j(I can\u2019t be happy")j", "I can\xE2\x80\x99t be happy"},
        EscapedRow{"CurlyApostropheNegates", R"j(I can\u2019t be happy")j", "I can't be happy"},
        // Surrogate pair for U+1F62D, loudly crying face.
        EscapedRow{"SurrogatePair", R"j(exam tomorrow \ud83d\ude2d")j",
                   "exam tomorrow \xF0\x9F\x98\xAD"},
        EscapedRow{"HeartWithSelector", R"j(\u2764\ufe0f you")j", "\xE2\x9D\xA4\xEF\xB8\x8F you"},
        EscapedRow{"LatinLetters", R"j(\u00c9t\u00e9 is NICE!!")j", "\xC3\x89t\xC3\xA9 is NICE!!"},
        EscapedRow{"HtmlEntities", R"j(I &lt;3 this &amp; that")j", "I <3 this & that"}),
    [](const testing::TestParamInfo<EscapedRow>& row) { return std::string(row.param.name); });

struct MalformedRow {
    const char* name;
    std::string_view text;  // "good" and something that does not decode
};

void PrintTo(const MalformedRow& row, std::ostream* os) {
    *os << testing::PrintToString(std::string(row.text));
}

class Malformed : public testing::TestWithParam<MalformedRow> {};

// Each row is "good" plus a broken or meaningless tail, so the score must be that of "good" alone:
// the tail may not raise an error, add emphasis or swallow the word before it.
TEST_P(Malformed, StillScoresTheRest) {
    const sentiment::Analyser& analyser = sentiment::Analyser::shared();
    EXPECT_DOUBLE_EQ(analyser.polarity(GetParam().text), analyser.polarity("good"));
}

// The sv suffix on ControlsAndNul keeps all 8 bytes; built from a plain char pointer, the view
// would stop at the NUL after "good ". The byte rows each break UTF-8 in another way: C0 AF spells
// a slash in two bytes, ED A0 80 is the surrogate U+D800, and F4 90 80 80 is U+110000, one past
// the largest code point.
INSTANTIATE_TEST_SUITE_P(
    EscapesAndBytes, Malformed,
    testing::Values(MalformedRow{"TruncatedU", R"j(good \u12)j"},
                    MalformedRow{"NotHex", R"j(good \uZZZZ)j"},
                    MalformedRow{"LoneHighSurrogate", R"j(good \ud83d)j"},
                    MalformedRow{"LoneLowAndUnpairedHigh", R"j(good \ude00 \ud83d\u0041)j"},
                    MalformedRow{"UnknownEscape", R"j(good \q)j"},
                    MalformedRow{"BackslashAtTheEnd", R"j(good \)j"},
                    MalformedRow{"NeverUtf8", "good \xFF\xFE"},
                    MalformedRow{"CutShort", "good \xE2\x82"},
                    MalformedRow{"Overlong", "good \xC0\xAF"},
                    MalformedRow{"EncodedSurrogate", "good \xED\xA0\x80"},
                    MalformedRow{"BeyondLargest", "good \xF4\x90\x80\x80"},
                    MalformedRow{"ControlsAndNul", "good \0 \x01"sv},
                    MalformedRow{"EntitiesWithoutSemicolon", "good &amp &lt"}),
    [](const testing::TestParamInfo<MalformedRow>& row) { return std::string(row.param.name); });

// Random byte strings, half of them built from pieces that exercise escapes, UTF-8, emoji,
// rule words and punctuation, half plain noise: every one gets a finite score in [-1, 1].
TEST(AnalyserInput, ArbitraryBytesGiveAScoreInRange) {
    const sentiment::Analyser& analyser = sentiment::Analyser::shared();
    // Fragments are joined at random, so neighbours can complete each other or stay broken: the
    // escapes for d83d and de00 side by side make a surrogate pair, and the four single bytes F0,
    // 9F, 98 and 80 in a row make an emoji. The NUL piece needs its sv suffix, or it would be an
    // empty view and add nothing.
    const std::vector<std::string_view> pieces = {
        "\\",
        "\\u",
        "\\ud83d",
        "\\ude00",
        "\\n",
        "\\\"",
        "\"",
        "d83d",
        "00",
        " ",
        "\t",
        "!",
        "?",
        ":)",
        ":-(",
        "<3",
        "&lt;",
        "&",
        "good",
        "BAD",
        "not",
        "no",
        "but",
        "very",
        "kind",
        "of",
        "least",
        "never",
        "so",
        "n't",
        "the",
        "bomb",
        "\xF0",
        "\x9F",
        "\x98",
        "\x80",
        "\xF0\x9F\x98\x80",
        "\xE2\x9D\xA4",
        "\xEF\xB8\x8F",
        "\xE2\x80\x99",
        "\xC3",
        "\xFF",
        "\x00"sv,
        "'",
    };
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced. Another
    // standard library may draw other texts, since the distributions' algorithms are left to the
    // implementation.
    std::mt19937 random(20141203);
    // Drawn as int because the distribution is not defined for character types; the value is
    // narrowed to char when appended.
    std::uniform_int_distribution<int> byte(0, 255);
    // Both bounds are inclusive, hence the size minus one.
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 400);
    std::string text;
    for (int round = 0; round < 20000; ++round) {
        text.clear();
        const std::size_t n = length(random);
        const bool fromPieces = round % 2 == 0;
        // A text of pieces can overshoot n: the longest piece has 6 bytes, so a round with n = 400
        // ends at 405 at most. With n = 0 the text stays empty, which must score in range too.
        while (text.size() < n) {
            if (fromPieces) {
                text += pieces[piece(random)];
            } else {
                text.push_back(static_cast<char>(byte(random)));
            }
        }
        const double p = analyser.polarity(text);
        // ASSERT rather than EXPECT ends the test at the first bad text, printed with its bytes
        // escaped, instead of reporting thousands of them.
        ASSERT_TRUE(std::isfinite(p)) << testing::PrintToString(text);
        ASSERT_GE(p, -1.0) << testing::PrintToString(text);
        ASSERT_LE(p, 1.0) << testing::PrintToString(text);
    }
}

// The text is 20000 × 14 bytes plus "ok", about 280 KB, and its sum grows with each repeat. With
// "great" at 3.1 the sum passes 62000, where s / sqrt(s² + 15) is within a few billionths of 1 and
// rounds to 1.0. That is why the upper check allows 1.0 itself.
TEST(AnalyserInput, LongTextsStayInRange) {
    const sentiment::Analyser& analyser = sentiment::Analyser::shared();
    std::string text;
    for (int k = 0; k < 20000; ++k) {
        text += "VERY GREAT!!! ";
    }
    // One lower-case word keeps the text from being all capitals, a case in which capitals carry
    // no emphasis.
    text += "ok";
    const double p = analyser.polarity(text);
    EXPECT_GT(p, 0.99);
    EXPECT_LE(p, 1.0);
}

}  // namespace
