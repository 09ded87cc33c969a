// SPDX-License-Identifier: Apache-2.0
// An answer's body read once: its members, API v2's problems and v1.1's error, in whatever shape
// the service sends them, and what is no JSON object at all.

#include "twitter/answers/answer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "twitter/json/json_scan.h"

namespace twitter {
namespace {

struct AnswerCase {
    std::string name;
    std::string body;
    bool object;
    std::vector<std::string> problems = {};  // each one's readable()
    int serviceCode = 0;
    std::string serviceMessage = {};
    bool hasData = false;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class AnswerBody : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerBody, IsReadOnceIntoWhatEveryReaderNeeds) {
    const AnswerCase& c = GetParam();
    const Answer answer = readAnswer(c.body);
    ASSERT_EQ(answer.object, c.object);
    std::vector<std::string> problems;
    for (const Problem& p : answer.problems)
        problems.push_back(p.readable());
    EXPECT_EQ(problems, c.problems);
    EXPECT_EQ(answer.serviceCode, c.serviceCode);
    EXPECT_EQ(answer.serviceMessage, c.serviceMessage);
    EXPECT_EQ(answer.hasData(), c.hasData);
    // The members are what a strict parser reads of the body, each lone surrogate as U+FFFD.
    if (answer.object)
        EXPECT_EQ(answer.members, nlohmann::json::parse(replaceLoneSurrogates(c.body)));
    else
        EXPECT_TRUE(answer.members.empty());
}

const std::string kNotFound =
    R"({"errors":[{"value":"x","detail":"Could not find user with username: [x].",)"
    R"("title":"Not Found Error","type":"https://api.twitter.com/2/problems/resource-not-found"}]})";

INSTANTIATE_TEST_SUITE_P(
    Bodies, AnswerBody,
    testing::Values(
        AnswerCase{"V2ProblemsWithoutData",
                   kNotFound,
                   true,
                   {"Not Found Error: Could not find user with username: [x]."}},
        AnswerCase{"V2ProblemAtTheTopLevel",
                   R"({"title":"UsageCapExceeded","detail":"Monthly product cap",)"
                   R"("type":"https://api.twitter.com/2/problems/usage-capped"})",
                   true,
                   {"UsageCapExceeded: Monthly product cap"}},
        AnswerCase{"DataBesideProblems",
                   R"({"data":{"id":"1"},"errors":[{"title":"Partial Error"}]})",
                   true,
                   {"Partial Error"},
                   0,
                   "",
                   true},
        AnswerCase{"NullData", R"({"data":null,"errors":[{"title":"T"}]})", true, {"T"}},
        AnswerCase{"V11Errors",
                   R"({"errors":[{"code":32,"message":"Could not authenticate you."}]})",
                   true,
                   {"Could not authenticate you."},
                   32,
                   "Could not authenticate you."},
        AnswerCase{"V11Error", R"({"error":"Not authorized."})", true, {}, 0, "Not authorized."},
        AnswerCase{
            "V11ErrorsBeforeError", R"({"errors":[{"code":88}],"error":"x"})", true, {""}, 88},
        // One lone surrogate anywhere, read or not, costs nothing but its own character.
        AnswerCase{
            "LoneSurrogates",
            R"({"data":{"description":"\ud800"},"errors":[{"code":1,"message":"cut \ud83d"}]})",
            true,
            {"cut \xEF\xBF\xBD"},
            1,
            "cut \xEF\xBF\xBD",
            true},
        // As the parser reads it: a NUL byte ends the body.
        AnswerCase{"NulEndsTheBody", std::string("{\"error\":\"x\"}\0 tail", 19), true, {}, 0, "x"},
        AnswerCase{"ByteOrderMark", "\xEF\xBB\xBF{\"error\":\"x\"}", true, {}, 0, "x"},
        AnswerCase{"RepeatedNameTheLastCounts",
                   R"({"error":"first","error":"second"})",
                   true,
                   {},
                   0,
                   "second"},
        AnswerCase{"EscapedName", R"({"\u0065rror":"x"})", true, {}, 0, "x"},
        AnswerCase{"EmptyObject", " {} ", true},
        AnswerCase{"PlainText", "Service Unavailable", false}, AnswerCase{"Empty", "", false},
        AnswerCase{"Array", R"([{"title":"x"}])", false},
        AnswerCase{"CutShort", R"({"errors":[{"title":"x"})", false},
        AnswerCase{"TextAfterTheObject", R"({"title":"x"} y)", false},
        AnswerCase{"MalformedMember", R"({"title":"x","n":tru})", false},
        AnswerCase{"MalformedName", "{\"\\q\":1,\"title\":\"x\"}", false}),
    [](const testing::TestParamInfo<AnswerCase>& row) { return row.param.name; });

TEST(AnswerData, ReadRawIsLeftAsSentAndParsedOtherwise) {
    const std::string body =
        R"({"data":[{"id":"1","text":"\ud800 x"}], "meta":{"next_token":"t"}})";
    const Answer raw = readAnswer(body, DataReading::Raw);
    EXPECT_TRUE(raw.hasData());
    EXPECT_EQ(raw.raw("data"), R"([{"id":"1","text":"\ud800 x"}])");
    EXPECT_TRUE(raw.member("data").is_null());
    EXPECT_EQ(raw.member("meta")["next_token"], "t");
    const Answer parsed = readAnswer(body);
    EXPECT_EQ(parsed.member("data")[0]["text"], "\xEF\xBF\xBD x");
    EXPECT_EQ(parsed.raw("meta"), R"({"next_token":"t"})");
}

TEST(Problems, BothShapesAndTheTypesPathOnly) {
    const auto top =
        readAnswer(
            "{\"title\":\"Client Forbidden\",\"detail\":\"not enrolled\",\"type\":"
            "\"https://api.twitter.com/2/problems/client-forbidden\",\"reason\":\"x\"}")
            .problems;
    ASSERT_EQ(top.size(), 1u);
    EXPECT_TRUE(top[0].is("client-forbidden"));
    EXPECT_FALSE(top[0].is("forbidden"));
    EXPECT_EQ(top[0].readable(), "Client Forbidden: not enrolled");

    const auto listed =
        readAnswer(
            "{\"meta\":{},\"errors\":[{\"value\":\"#a\",\"id\":\"9\",\"title\":\"DuplicateRule\","
            "\"type\":\"https://api.x.com/2/problems/duplicate-rules\"},{\"title\":\"Invalid "
            "Rule\",\"details\":[\"one\",\"two\"],\"type\":\"https://api.x.com/2/problems/"
            "invalid-rules\"}]}")
            .problems;
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_TRUE(listed[0].is("duplicate-rules"));
    EXPECT_EQ(listed[0].id, "9");
    EXPECT_EQ(listed[0].readable(), "DuplicateRule");
    EXPECT_EQ(listed[1].readable(), "Invalid Rule: one; two");
    EXPECT_TRUE(readAnswer("not json").problems.empty());
    EXPECT_TRUE(readAnswer("{\"data\":[]}").problems.empty());
}

}  // namespace
}  // namespace twitter
