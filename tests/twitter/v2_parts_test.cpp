// SPDX-License-Identifier: Apache-2.0
// The pure pieces of the v2 client: the track phrase as a rule, the v1.1 escaping of v2 texts,
// the reshaping of a stream message, and what a run read.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>

#include "twitter/read_tally.h"
#include "twitter/reshape/v11_escape.h"
#include "twitter/reshape/v11_message.h"
#include "twitter/reshape/v2_post.h"
#include "twitter/v2_stream/track_rule.h"

namespace twitter {
namespace {

struct RuleCase {
    std::string name;
    std::string track;
    std::string rule;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class TrackRule : public testing::TestWithParam<RuleCase> {};

TEST_P(TrackRule, KeepsTheV11Meaning) {
    EXPECT_EQ(trackRule(GetParam().track), GetParam().rule);
}

INSTANTIATE_TEST_SUITE_P(
    Phrases, TrackRule,
    testing::Values(
        RuleCase{"Hashtag", "#cats", "#cats"}, RuleCase{"Mention", "@PelloranDev", "@PelloranDev"},
        RuleCase{"WordsOfOnePhraseAreAnded", "big  cats", "big cats"},
        RuleCase{"CommasAreOr", "#cats,@dogs", "#cats OR @dogs"},
        RuleCase{"PhrasesOfSeveralWordsAreGrouped", "big cats, dogs", "(big cats) OR dogs"},
        RuleCase{"EmptyPhrasesAndBlanksGo", " , #a ,, b ,", "#a OR b"},
        RuleCase{"NothingToTrack", " , ,", ""},
        RuleCase{"OperatorWordsAreQuoted", "OR AND -x from:me (a)",
                 "\"OR\" \"AND\" \"-x\" \"from:me\" \"(a)\""},
        RuleCase{"QuotesAndBackslashesAreEscaped", "say \"hi\\\"", "say \"\\\"hi\\\\\\\"\""},
        RuleCase{"PunctuationIsQuoted", "who? a+b&c=d 100%", "\"who?\" \"a+b&c=d\" \"100%\""},
        RuleCase{"OtherScriptsStayPlain", "caf\xc3\xa9 #\xe6\x9d\xb1\xe4\xba\xac",
                 "caf\xc3\xa9 #\xe6\x9d\xb1\xe4\xba\xac"},
        RuleCase{"LoneSignIsQuoted", "# @", "\"#\" \"@\""}),
    [](const testing::TestParamInfo<RuleCase>& row) { return row.param.name; });

struct EscapeCase {
    std::string name;
    std::string v2;  // the content of a v2 JSON string, as sent
    bool html;
    std::string v11;  // the content as v1.1 writes it
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

class V11Escaping : public testing::TestWithParam<EscapeCase> {};

TEST_P(V11Escaping, WritesWhatV11Writes) {
    EXPECT_EQ(v11Escaped(GetParam().v2, GetParam().html), GetParam().v11);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, V11Escaping,
    testing::Values(
        EscapeCase{"Ascii", "plain text", true, "plain text"},
        EscapeCase{"SlashGetsItsBackslash", "a/b \\/c", true, "a\\/b \\/c"},
        EscapeCase{"RawUtf8", "caf\xc3\xa9 \xf0\x9f\x98\x80", true, "caf\\u00e9 \\ud83d\\ude00"},
        EscapeCase{"EscapedUtf16", "caf\\u00E9 \\uD83D\\uDE00", true, "caf\\u00e9 \\ud83d\\ude00"},
        EscapeCase{"LoneSurrogateStaysOne", "cut \\ud83d", true, "cut \\ud83d"},
        EscapeCase{"Controls", "a\\nb\\tc\\u0001\\b\\f\\r", true,
                   "a\\nb\\tc\\u0001\\u0008\\u000c\\r"},
        EscapeCase{"QuotesAndBackslashes", "\\\"q\\\" \\\\", true, "\\\"q\\\" \\\\"},
        EscapeCase{"HtmlCharactersBecomeEntities", "fish & chips <3 >:(", true,
                   "fish &amp; chips &lt;3 &gt;:("},
        EscapeCase{"EntitiesStayAsTheyAre", "fish &amp; chips &lt;3 &gt;:( &quot;", true,
                   "fish &amp; chips &lt;3 &gt;:( &amp;quot;"},
        EscapeCase{"EscapedHtmlCharacters", "\\u003cb\\u003e \\u0026", true, "&lt;b&gt; &amp;"},
        EscapeCase{"NamesAreNotHtmlEscaped", "a<b>&c", false, "a\\u003cb\\u003e&c"},
        EscapeCase{"MalformedUtf8IsReplaced",
                   "a\xff"
                   "b",
                   true, "a\\ufffdb"},
        EscapeCase{"EntitiesWrittenWithEscapesStay", "fish &\\u0061mp; chips \\u0026lt;3", true,
                   "fish &amp; chips &lt;3"},
        EscapeCase{"StrayBackslashStaysOne", "a\\qb \\u12", true, "a\\\\qb \\\\u12"}),
    [](const testing::TestParamInfo<EscapeCase>& row) { return row.param.name; });

TEST(V11Time, WritesTheV11Form) {
    EXPECT_EQ(v11Time("2018-10-10T20:19:24.000Z"), "Wed Oct 10 20:19:24 +0000 2018");
    EXPECT_EQ(v11Time("2024-02-29T00:00:00Z"), "Thu Feb 29 00:00:00 +0000 2024");
    EXPECT_EQ(v11Time("2023-02-29T00:00:00Z"), "");
    EXPECT_EQ(v11Time("yesterday"), "");
}

TEST(V2StreamMessage, APostBecomesTheV11MessageWhateverTheMemberOrder) {
    const std::string raw =
        "{\"matching_rules\":[{\"id\":\"11\",\"tag\":\"pelloran:ab\"},{\"id\":\"12\"}],"
        "\"data\":{\"text\":\"hi \\u00e9 \\/ <x>\",\"id\":\"1234567890123456789\","
        "\"author_id\":\"42\",\"created_at\":\"2018-10-10T20:19:24.000Z\","
        "\"edit_history_tweet_ids\":[\"1234567890123456789\"]},"
        "\"includes\":{\"users\":[{\"id\":\"7\",\"username\":\"other\",\"name\":\"O\"},"
        "{\"username\":\"al\",\"name\":\"Al \\\"A\\\"\",\"id\":\"42\"}]}}";
    const V2StreamMessage m = readV2StreamMessage(raw);
    ASSERT_EQ(m.kind, V2StreamMessage::Kind::Post);
    EXPECT_EQ(m.matchingRules, (std::vector<std::string_view>{"11", "12"}));
    EXPECT_EQ(m.id, "1234567890123456789");
    EXPECT_EQ(m.authorId, "42");
    EXPECT_EQ(m.v11Message,
              "{\"created_at\":\"Wed Oct 10 20:19:24 +0000 2018\",\"id\":1234567890123456789,"
              "\"id_str\":\"1234567890123456789\",\"text\":\"hi \\u00e9 \\/ &lt;x&gt;\","
              "\"source\":\"\",\"truncated\":false,\"user\":{\"id\":42,\"id_str\":\"42\","
              "\"name\":\"Al \\\"A\\\"\",\"screen_name\":\"al\",\"location\":null}}");
}

TEST(V2StreamMessage, WhatIsNotAPostIsNotHandedOn) {
    const V2StreamMessage problems = readV2StreamMessage(
        "{\"errors\":[{\"title\":\"operational-disconnect\",\"detail\":\"gone\",\"type\":"
        "\"https://api.x.com/2/problems/operational-disconnect\"}]}");
    EXPECT_EQ(problems.kind, V2StreamMessage::Kind::Problems);
    ASSERT_EQ(problems.problems.size(), 1u);
    EXPECT_TRUE(problems.problems[0].is("operational-disconnect"));
    EXPECT_EQ(problems.problems[0].readable(), "operational-disconnect: gone");
    for (const char* other : {"", "{}", "[1]", "{\"data\":{\"id\":\"1\"}}", "{\"data\":",
                              "{\"meta\":{\"sent\":\"x\"}}", "{\"data\":[{\"text\":\"t\"}]}"}) {
        EXPECT_EQ(readV2StreamMessage(other).kind, V2StreamMessage::Kind::Other) << other;
    }
}

TEST(V2StreamMessage, AnIdThatIsNoJsonNumberStaysAString) {
    const V2StreamMessage m =
        readV2StreamMessage("{\"data\":{\"id\":\"007\",\"text\":\"t\",\"author_id\":\"42\"}}");
    ASSERT_EQ(m.kind, V2StreamMessage::Kind::Post);
    EXPECT_NE(m.v11Message.find(",\"id\":\"007\",\"id_str\":\"007\""), std::string::npos)
        << m.v11Message;
}

TEST(V2StreamMessage, APostWithoutItsAuthorHasNoScreenName) {
    const V2StreamMessage m =
        readV2StreamMessage("{\"data\":{\"id\":\"5\",\"text\":\"t\",\"author_id\":\"42\"}}");
    ASSERT_EQ(m.kind, V2StreamMessage::Kind::Post);
    EXPECT_EQ(m.v11Message.find("screen_name"), std::string::npos);
    EXPECT_TRUE(m.matchingRules.empty());
    // What is counted of it: the post, but no author, since none came with it.
    EXPECT_EQ(m.id, "5");
    EXPECT_EQ(m.authorId, "");
}

// Each post and each author counted once by id, ids that are no number of 64 bits too.
TEST(ReadTally, CountsEachPostAndAuthorOnce) {
    ReadTally tally;
    tally.post("1340407582946050049", "42");
    tally.post("1340407582946050049", "42");  // read again
    tally.post("1340407582946050050", "42");  // another post of the same author
    tally.post("007", "");                    // no decimal id, and no author with it
    tally.post("7", "43");                    // not the same post as "007"
    tally.post("99999999999999999999999", "18446744073709551616");  // past 2^64
    tally.post("99999999999999999999999", "18446744073709551616");
    EXPECT_EQ(tally.counts(), (ReadCounts{5, 3}));
    EXPECT_EQ(readWords(tally.counts()), "5 posts and 3 accounts");
    EXPECT_EQ(readWords({1, 1}), "1 post and 1 account");
    EXPECT_EQ(readWords({1'234'567, 0}), "1,234,567 posts and 0 accounts");
}

// Many ids, as a long run reads them: snowflakes close together, each read once or twice, beside
// a plain reference count.
TEST(ReadTally, CountsManyIdsAsASetWould) {
    ReadTally tally;
    std::set<std::uint64_t> posts;
    std::set<std::uint64_t> authors;
    std::mt19937_64 random(24);
    std::uint64_t id = 1'340'407'582'946'050'049ULL;
    for (int i = 0; i < 200'000; ++i) {
        id += random() % 3 == 0 ? 0 : (random() % 5000) << 12;  // a third read again
        const std::uint64_t author = random() % 50'000;         // 0 among them
        tally.post(std::to_string(id), std::to_string(author));
        posts.insert(id);
        authors.insert(author);
    }
    EXPECT_EQ(tally.counts(), (ReadCounts{posts.size(), authors.size()}));
}

}  // namespace
}  // namespace twitter
