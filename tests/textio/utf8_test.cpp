// SPDX-License-Identifier: Apache-2.0
#include "textio/utf8.h"
#include "textio/utf8_checker.h"

#include <gtest/gtest.h>

#include <string>

namespace textio {
namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
};

void PrintTo(const Utf8Case& row, std::ostream* os) {
    *os << row.name;
}

class Utf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, ChecksWholeAndInEveryTwoPieces) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
        Utf8Checker checker;
        const bool fed = checker.feed(std::string_view(c.bytes).substr(0, cut)) &&
                         checker.feed(std::string_view(c.bytes).substr(cut));
        EXPECT_EQ(fed && checker.complete(), c.valid) << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8,
    testing::Values(Utf8Case{"Empty", "", true}, Utf8Case{"Ascii", "Tweet: Hi\r\n", true},
                    Utf8Case{"TwoBytes", "caf\xC3\xA9", true},
                    Utf8Case{"ThreeBytes", "\xE2\x82\xAC", true},
                    Utf8Case{"FourBytes", "\xF0\x9F\x98\x85", true},
                    Utf8Case{"LargestCodePoint", "\xF4\x8F\xBF\xBF", true},
                    Utf8Case{"ByteOrderMark", "\xEF\xBB\xBFx", true},
                    Utf8Case{"StrayContinuation", "a\x80", false},
                    Utf8Case{"OverlongTwoBytes", "\xC0\xAF", false},
                    Utf8Case{"OverlongThreeBytes", "\xE0\x9F\xBF", false},
                    Utf8Case{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", false},
                    Utf8Case{"Surrogate", "\xED\xA0\x80", false},
                    Utf8Case{"AboveLargest", "\xF4\x90\x80\x80", false},
                    Utf8Case{"LeadF5", "\xF5\x80\x80\x80", false},
                    Utf8Case{"Latin1", "caf\xE9!", false},
                    Utf8Case{"LongAsciiThenTwoBytes", "abcdefghijklmnop\xC3\xA9xyz", true},
                    Utf8Case{"LongAsciiThenLatin1", "abcdefghijklmnop\xE9xyz", false},
                    Utf8Case{"CutShortAtEnd", "\xE2\x82", false},
                    Utf8Case{"CutShortBeforeAscii", "\xE2\x82x", false}),
    [](const testing::TestParamInfo<Utf8Case>& row) { return std::string(row.param.name); });

struct CutCase {
    const char* name;
    std::string bytes;
    bool cutShort;  // more bytes could still complete the character
};

void PrintTo(const CutCase& row, std::ostream* os) {
    *os << row.name;
}

class Utf8CutShort : public testing::TestWithParam<CutCase> {};

TEST_P(Utf8CutShort, OnlyWhenMoreBytesCouldCompleteTheCharacter) {
    const CutCase& c = GetParam();
    const Utf8Char got = decodeUtf8(c.bytes, 0);
    EXPECT_FALSE(got.wellFormed);
    EXPECT_EQ(got.cutShort, c.cutShort);
}

INSTANTIATE_TEST_SUITE_P(Endings, Utf8CutShort,
                         testing::Values(CutCase{"LeadOfThree", "\xE2", true},
                                         CutCase{"TwoOfThree", "\xE0\xA0", true},
                                         CutCase{"ThreeOfFour", "\xF0\x9F\x98", true},
                                         CutCase{"BelowLargest", "\xF4\x8F", true},
                                         CutCase{"OverlongThreeBegun", "\xE0\x80", false},
                                         CutCase{"SurrogateBegun", "\xED\xA0", false},
                                         CutCase{"OverlongFourBegun", "\xF0\x80", false},
                                         CutCase{"AboveLargestBegun", "\xF4\x90", false}),
                         [](const testing::TestParamInfo<CutCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(FirstInvalidUtf8, IsWhereTheFirstBadCharacterBegins) {
    EXPECT_EQ(firstInvalidUtf8("plain \u00e9\u20ac\U0001F600"), std::string_view::npos);
    EXPECT_EQ(firstInvalidUtf8("ab\x80"), 2u);
    EXPECT_EQ(firstInvalidUtf8("\xf4\x90\x80\x80"), 0u);  // above U+10FFFF
    EXPECT_EQ(firstInvalidUtf8("a\xe0\x80\xaf"), 1u);     // overlong three-byte form
}

}  // namespace
}  // namespace textio
