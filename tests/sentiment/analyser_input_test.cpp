// Text as the program hands it over: cut from raw JSON, or any bytes at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sentiment/analyser.h"

namespace {

using namespace std::string_view_literals;

struct EscapedRow {
    std::string_view raw;      // as cut from the JSON, trailing quote included
    std::string_view decoded;  // the same text as a person reads it
};

TEST(AnalyserInput, EscapedFormScoresLikeDecodedForm) {
    const sentiment::Analyser& analyser = sentiment::Analyser::shared();
    const EscapedRow rows[] = {
        // The trailing quote would glue onto the emoticon and hide it.
        {R"j(great :)")j", "great :)"},
        {R"j(so sad :-(")j", "so sad :-("},
        {R"j(first line\nsecond line is awful")j", "first line\nsecond line is awful"},
        {R"j(so \/good\/\tthing\r\n")j", "so /good/\tthing\r\n"},
        {R"j(She said \"awesome\"")j", R"j(She said "awesome")j"},
        {R"j(ends with a backslash good\\")j", R"j(ends with a backslash good\)j"},
        // U+2019 apostrophe: "can’t" negates like "can't".
        {R"j(I can\u2019t be happy")j", "I can\xE2\x80\x99t be happy"},
        {R"j(I can\u2019t be happy")j", "I can't be happy"},
        // Surrogate pair for U+1F62D, loudly crying face.
        {R"j(exam tomorrow \ud83d\ude2d")j", "exam tomorrow \xF0\x9F\x98\xAD"},
        {R"j(\u2764\ufe0f you")j", "\xE2\x9D\xA4\xEF\xB8\x8F you"},
        {R"j(\u00c9t\u00e9 is NICE!!")j", "\xC3\x89t\xC3\xA9 is NICE!!"},
        {R"j(I &lt;3 this &amp; that")j", "I <3 this & that"},
    };
    for (const EscapedRow& row : rows) {
        SCOPED_TRACE(row.raw);
        const double decoded = analyser.polarity(row.decoded);
        EXPECT_NE(decoded, 0.0) << "the row must carry sentiment to show anything";
        EXPECT_DOUBLE_EQ(analyser.polarity(row.raw), decoded);
    }
}

TEST(AnalyserInput, MalformedEscapesAndBadUtf8StillScore) {
    const sentiment::Analyser& analyser = sentiment::Analyser::shared();
    const double good = analyser.polarity("good");
    const std::string_view rows[] = {
        R"j(good \u12)j",                 // truncated \u
        R"j(good \uZZZZ)j",               // not hex
        R"j(good \ud83d)j",               // lone high surrogate
        R"j(good \ude00 \ud83d\u0041)j",  // lone low surrogate, high one without its pair
        R"j(good \q)j",                   // unknown escape
        R"j(good \)j",                    // backslash at the end
        "good \xFF\xFE",                  // bytes that are never UTF-8
        "good \xE2\x82",                  // a sequence cut short
        "good \xC0\xAF",                  // over-long encoding
        "good \xED\xA0\x80",              // encoded surrogate
        "good \xF4\x90\x80\x80",          // beyond U+10FFFF
        "good \0 \x01"sv,                 // control characters and a NUL
        "good &amp &lt",                  // entities without their semicolon
    };
    for (const std::string_view text : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        EXPECT_DOUBLE_EQ(analyser.polarity(text), good);
    }
}

// Random byte strings, half of them built from pieces that exercise escapes, UTF-8, emoji,
// rule words and punctuation, half plain noise: every one gets a finite score in [-1, 1].
TEST(AnalyserInput, ArbitraryBytesGiveAScoreInRange) {
    const sentiment::Analyser& analyser = sentiment::Analyser::shared();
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
    std::mt19937 random(20141203);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 400);
    std::string text;
    for (int round = 0; round < 20000; ++round) {
        text.clear();
        const std::size_t n = length(random);
        const bool fromPieces = round % 2 == 0;
        while (text.size() < n) {
            if (fromPieces) {
                text += pieces[piece(random)];
            } else {
                text.push_back(static_cast<char>(byte(random)));
            }
        }
        const double p = analyser.polarity(text);
        ASSERT_TRUE(std::isfinite(p)) << testing::PrintToString(text);
        ASSERT_GE(p, -1.0) << testing::PrintToString(text);
        ASSERT_LE(p, 1.0) << testing::PrintToString(text);
    }
}

TEST(AnalyserInput, LongTextsStayInRange) {
    const sentiment::Analyser& analyser = sentiment::Analyser::shared();
    std::string text;
    for (int k = 0; k < 20000; ++k) {
        text += "VERY GREAT!!! ";
    }
    text += "ok";
    const double p = analyser.polarity(text);
    EXPECT_GT(p, 0.99);
    EXPECT_LE(p, 1.0);
}

}  // namespace
