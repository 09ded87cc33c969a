// SPDX-License-Identifier: Apache-2.0
// The sample posts: the mood each was written for is the one the program's own analyser finds in
// what the stream page scores (the v2 message read and rewritten by the client, its text cut out
// by the listener's delimiters); they carry what a real stream does; and a rule's words make a
// post that matches it.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "demo/answers/json_literal.h"
#include "demo/answers/v2_json.h"
#include "demo/sample/post_writer.h"
#include "demo/sample/rule_words.h"
#include "demo/sample/sample_service.h"
#include "sentiment/analyser.h"
#include "stream/message_fields.h"
#include "twitter/reshape/v2_post.h"
#include "twitter/v2_stream/track_rule.h"

namespace sample {
namespace {

// What the analyser makes of a post on its way through the window, as the listener classes it.
Mood judged(const SamplePost& post) {
    const answers::V2Post v2{"1790000000000000001",
                             answers::htmlEscaped(post.text),
                             {post.author->id, post.author->username, post.author->name},
                             "2026-05-01T10:00:00.000Z"};
    const std::string message =
        answers::v2PostMessage(v2, {{"1", "tag"}}, SampleService::kTextStyle);
    const twitter::V2StreamMessage read = twitter::readV2StreamMessage(message);
    EXPECT_EQ(read.kind, twitter::V2StreamMessage::Kind::Post);
    const pelloran::MessageFields fields = pelloran::cutMessage(read.v11Message);
    EXPECT_EQ(fields.user, post.author->username);
    const double polarity = sentiment::Analyser::shared().polarity(fields.text);
    return polarity > 0 ? Mood::Positive : (polarity == 0 ? Mood::Neutral : Mood::Negative);
}

class PostMoods : public testing::TestWithParam<const char*> {};

TEST_P(PostMoods, AreTheOnesTheProgramsAnalyserFinds) {
    PostWriter writer(7);
    std::set<Mood> moods;
    for (int i = 0; i < 400; ++i) {
        const SamplePost post = writer.write(GetParam());
        EXPECT_EQ(judged(post), post.mood) << post.text;
        moods.insert(post.mood);
    }
    EXPECT_EQ(moods.size(), 3u);
}

// Query words as users type them; none carries a mood of its own.
INSTANTIATE_TEST_SUITE_P(Words, PostMoods,
                         testing::Values("#pelloran", "@sample_lena", "climate change",
                                         "caf\xC3\xA9 #m\xC3\xBCnchen"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             return std::string(p.index == 0   ? "Hashtag"
                                                : p.index == 1 ? "Mention"
                                                : p.index == 2 ? "TwoWords"
                                                               : "BeyondAscii");
                         });

// Within a few dozen posts a stream shows every kind of text the program must keep as the
// service sent it.
TEST(SamplePosts, CarryWhatARealStreamDoes) {
    PostWriter writer(7);
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        const std::string text = writer.write("#pelloran").text;
        const auto has = [&](std::string_view part, const char* kind) {
            if (text.find(part) != std::string::npos) {
                seen.insert(kind);
            }
        };
        has("\xF0\x9F", "an emoji beyond the BMP");
        has("\xC3", "letters beyond ASCII");
        has("\"", "quotes");
        has("\n", "a second line");
        has("&", "an ampersand");
        has("https://", "a link");
        EXPECT_NE(text.find("#pelloran"), std::string::npos) << text;
    }
    EXPECT_EQ(seen.size(), 6u) << testing::PrintToString(seen);
}

TEST(SamplePosts, TheSameSeedWritesTheSamePosts) {
    PostWriter a(11);
    PostWriter b(11);
    PostWriter c(12);
    std::vector<std::string> fromA, fromB, fromC;
    for (int i = 0; i < 20; ++i) {
        fromA.push_back(a.write("x").text);
        fromB.push_back(b.write("x").text);
        fromC.push_back(c.write("x").text);
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
}

struct Query {
    const char* typed;  // on the stream page
    const char* words;  // what its posts carry
};

void PrintTo(const Query& q, std::ostream* os) {
    *os << q.typed;
}

class RuleWordsOf : public testing::TestWithParam<Query> {};

// The rule the client makes of the query (twitter/v2_stream/track_rule.h), and the words a post
// carries to match it.
TEST_P(RuleWordsOf, TheQuerysRule) {
    EXPECT_EQ(ruleWords(twitter::trackRule(GetParam().typed)), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, RuleWordsOf,
    testing::Values(Query{"#pelloran", "#pelloran"}, Query{"@sample_lena", "@sample_lena"},
                    Query{"climate change", "climate change"},
                    Query{"climate change, #cop30", "climate change"}, Query{"#a,#b", "#a"},
                    Query{"OR", "OR"}, Query{"-not this", "-not this"},
                    Query{"say \"hi\"", "say \"hi\""},
                    Query{"caf\xC3\xA9 (open)", "caf\xC3\xA9 (open)"}),
    [](const testing::TestParamInfo<Query>& p) { return "Query" + std::to_string(p.index); });

}  // namespace
}  // namespace sample
