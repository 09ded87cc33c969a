// SPDX-License-Identifier: Apache-2.0
// A record's tweet text decoded: one row per kind of escape, the closing quote and what the file
// may hold besides.

#include <gtest/gtest.h>

#include <string>

#include "report/tweet_text.h"

namespace report {
namespace {

struct Decoding {
    const char* name;
    std::string stored;  // the tweet line after "Tweet: "
    std::string text;
};

void PrintTo(const Decoding& d, std::ostream* os) {
    *os << d.name;
}

class TweetTextDecoding : public testing::TestWithParam<Decoding> {};

TEST_P(TweetTextDecoding, GivesTheTextAsWritten) {
    EXPECT_EQ(tweetText(GetParam().stored), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TweetTextDecoding,
    testing::Values(Decoding{"line feed", R"(one\ntwo")", "one\ntwo"},
                    Decoding{"quote", R"(say \"hi\" now")", "say \"hi\" now"},
                    Decoding{"slash", R"(a\/b")", "a/b"}, Decoding{"backslash", R"(a\\b")", "a\\b"},
                    Decoding{"tab, CR, backspace, form feed", R"(\t\r\b\f")", "\t\r\b\f"},
                    Decoding{"BMP escape", R"(don\u2019t")", "don\u2019t"},
                    Decoding{"BMP escape in capitals", R"(caf\u00E9")", "caf\u00e9"},
                    Decoding{"surrogate pair", R"(\ud83d\ude00!")", "\U0001F600!"},
                    Decoding{"lone high surrogate", R"(a\ud83d b")", "a\uFFFD b"},
                    Decoding{"lone low surrogate", R"(a\ude00b")", "a\uFFFDb"},
                    Decoding{"high surrogate at the end", R"(a\ud83d")", "a\uFFFD"},
                    Decoding{"two high surrogates", R"(\ud83d\ud83d\ude00")", "\uFFFD\U0001F600"},
                    Decoding{"the closing quote goes", "plain text\"", "plain text"},
                    Decoding{"a text that ends in an escaped quote", R"(she said \"go\"")",
                             "she said \"go\""},
                    Decoding{"an escaped quote last and no closing quote", R"(she said \"go\")",
                             "she said \"go\""},
                    Decoding{"an escaped backslash before the closing quote", R"(a\\")", "a\\"},
                    Decoding{"an empty text", "\"", ""}, Decoding{"nothing at all", "", ""},
                    Decoding{"HTML entities", "fish &amp; chips &lt;3 &gt;\"", "fish & chips <3 >"},
                    Decoding{"an entity escaped twice stays once", "&amp;amp;\"", "&amp;"},
                    Decoding{"an entity spelt with an escape", R"(&\u0061mp;")", "&"},
                    Decoding{"an ampersand that begins no entity", "R&D &ampere\"", "R&D &ampere"},
                    Decoding{"UTF-8 as it is", "caf\xC3\xA9 \xF0\x9F\x98\x85\"",
                             "caf\xC3\xA9 \xF0\x9F\x98\x85"},
                    Decoding{"malformed UTF-8",
                             "a\xFF"
                             "b\xC3\"",
                             "a\uFFFDb\uFFFD"},
                    Decoding{"a backslash that begins no escape", R"(\q \u12 x")", R"(\q \u12 x)"},
                    Decoding{"NUL", R"(a\u0000b")", std::string("a\0b", 3)}));

}  // namespace
}  // namespace report
