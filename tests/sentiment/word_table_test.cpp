// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdexcept>

#include "sentiment/embedded_lexicon.h"
#include "sentiment/word_table.h"

namespace {

using sentiment::WordInfo;
using sentiment::WordTable;

// Gives -99.0 both for a word that is not found and for a rule word outside the lexicon, so either
// case fails a comparison with a real valence.
double valenceOf(const WordTable& table, std::string_view word) {
    const WordInfo* info = table.find(word);
    return info != nullptr && info->inLexicon ? info->valence : -99.0;
}

// Fields are separated by tabs, and the word and its valence are the first two. The blank line at
// the end must be skipped, while a line with a word and no valence throws.
TEST(WordTable, FoldsCaseWithLowerCaseEntriesWinning) {
    const WordTable table(
        ":P\t1.4\t0.8\t[1]\n"
        ":p\t1.0\t0.7\t[1]\n"
        "lol\t2.9\t0.8\t[1]\n"
        "lol\t1.8\t1.4\t[1]\n"  // a repeated entry: the later line counts
        "XD\t2.8\t0.1\t[1]\n"   // only a capitalised form: reachable in lower case
        "\n");
    EXPECT_DOUBLE_EQ(valenceOf(table, ":p"), 1.0);
    EXPECT_DOUBLE_EQ(valenceOf(table, "lol"), 1.8);
    EXPECT_DOUBLE_EQ(valenceOf(table, "xd"), 2.8);
    EXPECT_EQ(table.find(":P"), nullptr);  // keys are lower case; callers lower-case first
    EXPECT_EQ(table.find("unknown"), nullptr);
    EXPECT_EQ(table.find(""), nullptr);
}

// The table is built from "good" alone, yet "very" and "never" are found. A non-null result
// therefore does not mean that a word has a valence; callers must look at inLexicon.
TEST(WordTable, RuleWordsAreKnownOutsideTheLexicon) {
    const WordTable table("good\t1.9\t0.9\t[1]\n");
    const WordInfo* very = table.find("very");
    ASSERT_NE(very, nullptr);
    EXPECT_FALSE(very->inLexicon);
    EXPECT_GT(very->boosterScalar(), 0.0);
    const WordInfo* never = table.find("never");
    ASSERT_NE(never, nullptr);
    EXPECT_TRUE(never->negation);
}

// The three lines fail in turn for a missing valence field, a valence that is not a number, and an
// empty word.
TEST(WordTable, RejectsLinesWithoutValence) {
    EXPECT_THROW(WordTable("good\n"), std::runtime_error);
    EXPECT_THROW(WordTable("good\tfine\t0.1\n"), std::runtime_error);
    EXPECT_THROW(WordTable("\t1.0\n"), std::runtime_error);
}

// Checking the first and last entries along with the size shows that neither end of the embedded
// text is cut off.
TEST(WordTable, EmbeddedLexiconLoadsWhole) {
    const WordTable table(sentiment::embeddedLexicon());
    EXPECT_GT(table.size(), 7400u);
    EXPECT_DOUBLE_EQ(valenceOf(table, "good"), 1.9);
    EXPECT_DOUBLE_EQ(valenceOf(table, "}:-)"), 0.3);  // the last line of the file
    EXPECT_DOUBLE_EQ(valenceOf(table, "$:"), -1.5);   // the first
}

}  // namespace
