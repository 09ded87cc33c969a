// SPDX-License-Identifier: Apache-2.0
// The bodies of the v2 user lookup, of a page of a user's posts and of the project's usage, read
// on their own: what is taken from them, what is a failure the problems explain, and what is
// malformed.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "twitter/answers/answer.h"
#include "twitter/answers/usage_answer.h"
#include "twitter/answers/v2_answers.h"
#include "twitter/api_error.h"
#include "twitter/project_usage.h"
#include "twitter/rest_client.h"

namespace twitter {
namespace {

enum class Outcome { Read, Problems, Malformed };

template <typename T>
Outcome outcomeOf(const std::function<std::optional<T>()>& read, std::optional<T>& out) {
    try {
        out = read();
        return out ? Outcome::Read : Outcome::Problems;
    } catch (const ApiError& e) {
        EXPECT_EQ(e.kind(), ApiError::Kind::Parse) << e.what();
        return Outcome::Malformed;
    }
}

struct PageCase {
    std::string name;
    std::string body;
    Outcome outcome;
    std::vector<std::string> posts = {};
    std::string lowestId = {};
    std::string nextToken = {};
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class V2PostsPageBody : public testing::TestWithParam<PageCase> {};

TEST_P(V2PostsPageBody, IsReadAsTheServiceMeantIt) {
    const PageCase& c = GetParam();
    std::optional<V2PostsPage> page;
    ASSERT_EQ(outcomeOf<V2PostsPage>(
                  [&] { return readV2PostsPage(readAnswer(c.body, DataReading::Raw)); }, page),
              c.outcome);
    if (!page)
        return;
    EXPECT_EQ(page->posts, c.posts);
    EXPECT_EQ(page->lowestId, c.lowestId);
    EXPECT_EQ(page->nextToken, c.nextToken);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, V2PostsPageBody,
    testing::Values(
        PageCase{"PostsReshapedWithTheNextToken",
                 "{\"data\":[{\"id\":\"1745106781235212288\",\"text\":\"fish & chips <3 \\u00e9\","
                 "\"edit_history_tweet_ids\":[\"1745106781235212288\"]},"
                 "{\"text\":\"caf\xc3\xa9 a/b\",\"id\":\"1745106781235212287\"}],"
                 "\"meta\":{\"result_count\":2,\"next_token\":\"7140dibdnow9c7btw3w29grvxfcg\"}}",
                 Outcome::Read,
                 {"{\"id\":\"1745106781235212288\",\"text\":\"fish &amp; chips &lt;3 \\u00e9\"}",
                  "{\"id\":\"1745106781235212287\",\"text\":\"caf\\u00e9 a\\/b\"}"},
                 "1745106781235212287",
                 "7140dibdnow9c7btw3w29grvxfcg"},
        PageCase{"LowestIdByValueNotByText",
                 "{\"data\":[{\"id\":\"99\",\"text\":\"a\"},{\"id\":\"100\",\"text\":\"b\"}]}",
                 Outcome::Read,
                 {"{\"id\":\"99\",\"text\":\"a\"}", "{\"id\":\"100\",\"text\":\"b\"}"},
                 "99"},
        PageCase{"EmptyEnd", "{\"meta\":{\"result_count\":0}}", Outcome::Read},
        PageCase{
            "LoneSurrogateInOneTextKeepsThePage",
            "{\"data\":[{\"id\":\"2\",\"text\":\"cut \\ud83d\"},{\"id\":\"1\",\"text\":\"ok\"}],"
            "\"meta\":{\"next_token\":\"t\"}}",
            Outcome::Read,
            {"{\"id\":\"2\",\"text\":\"cut \\ud83d\"}", "{\"id\":\"1\",\"text\":\"ok\"}"},
            "1",
            "t"},
        PageCase{
            "EscapedTokenIsSentAsItsString",
            "{\"data\":[{\"id\":\"5\",\"text\":\"a\"}],\"meta\":{\"next_token\":\"a\\/b\\u0031\"}}",
            Outcome::Read,
            {"{\"id\":\"5\",\"text\":\"a\"}"},
            "5",
            "a/b1"},
        PageCase{"EscapedIdIsItsDigits",
                 "{\"data\":[{\"id\":\"\\u0031\\u0032\",\"text\":\"a\"}]}",
                 Outcome::Read,
                 {"{\"id\":\"12\",\"text\":\"a\"}"},
                 "12"},
        PageCase{"ProtectedAccount",
                 "{\"errors\":[{\"title\":\"Authorization Error\",\"detail\":\"Sorry, you are not "
                 "authorized to see the user with id: [2244994945].\",\"type\":\"https://"
                 "api.twitter.com/2/problems/not-authorized-for-resource\"}]}",
                 Outcome::Problems},
        PageCase{"RateLimited",
                 "{\"title\":\"Too Many Requests\",\"detail\":\"Too Many Requests\",\"type\":"
                 "\"about:blank\",\"status\":429}",
                 Outcome::Problems},
        PageCase{
            "CutShortIsNoLastPage",
            "{\"data\":[{\"id\":\"2\",\"text\":\"a\"}],\"meta\":{\"result_count\":1,\"next_tok",
            Outcome::Malformed},
        PageCase{"EmptyEndCutShort", "{\"meta\":{\"result_count\":0}", Outcome::Malformed},
        PageCase{"EmptyBody", "", Outcome::Malformed},
        PageCase{"HtmlPage", "<html><body>Over capacity</body></html>", Outcome::Malformed},
        PageCase{"DataNotAnArray", "{\"data\":{\"id\":\"1\",\"text\":\"a\"}}", Outcome::Malformed},
        PageCase{"PostWithoutText", "{\"data\":[{\"id\":\"1\"}]}", Outcome::Malformed},
        PageCase{"IdWithALeadingZero", "{\"data\":[{\"id\":\"01\",\"text\":\"a\"}]}",
                 Outcome::Malformed},
        PageCase{"TokenThatIsNoString",
                 "{\"data\":[{\"id\":\"1\",\"text\":\"a\"}],\"meta\":{\"next_token\":\"\\ud800\"}}",
                 Outcome::Malformed}),
    [](const testing::TestParamInfo<PageCase>& row) { return row.param.name; });

TEST(V2PostsPageBody, EachPostReadsAsItsV2TextWithV11Escaping) {
    const auto page = readV2PostsPage(readAnswer(
        "{\"data\":[{\"id\":\"1\",\"text\":\"\\\"q\\\" \\ud83d\\ude00 <b>\\nx &amp; y\"}]}",
        DataReading::Raw));
    ASSERT_TRUE(page && page->posts.size() == 1);
    EXPECT_EQ(statusText(page->posts[0]), "\"q\" \xf0\x9f\x98\x80 &lt;b&gt;\nx &amp; y");
}

struct UserCase {
    std::string name;
    std::string body;
    Outcome outcome;
    V2User user = {};
};

void PrintTo(const UserCase& c, std::ostream* os) {
    *os << c.name;
}

class V2UserBody : public testing::TestWithParam<UserCase> {};

TEST_P(V2UserBody, IsReadAsTheServiceMeantIt) {
    const UserCase& c = GetParam();
    std::optional<V2User> user;
    ASSERT_EQ(outcomeOf<V2User>([&] { return readV2User(readAnswer(c.body)); }, user), c.outcome);
    if (!user)
        return;
    EXPECT_EQ(user->username, c.user.username);
    EXPECT_EQ(user->id, c.user.id);
    EXPECT_EQ(user->followersCount, c.user.followersCount);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, V2UserBody,
    testing::Values(
        UserCase{"Lookup",
                 "{\"data\":{\"id\":\"2244994945\",\"name\":\"X Developers\",\"username\":"
                 "\"XDevelopers\",\"public_metrics\":{\"followers_count\":583423,"
                 "\"following_count\":2048}}}",
                 Outcome::Read,
                 {"XDevelopers", "2244994945", 583423}},
        UserCase{"LoneSurrogateElsewhereKeepsTheUser",
                 "{\"data\":{\"description\":\"\\udc00\",\"id\":\"7\",\"username\":\"al\","
                 "\"public_metrics\":{\"followers_count\":0}}}",
                 Outcome::Read,
                 {"al", "7", 0}},
        UserCase{"NotFound",
                 "{\"errors\":[{\"title\":\"Not Found Error\",\"type\":\"https://api.twitter.com/"
                 "2/problems/resource-not-found\"}]}",
                 Outcome::Problems},
        UserCase{"CutShort", "{\"data\":{\"id\":\"7\",\"username\":\"al\",\"public_metr",
                 Outcome::Problems},
        UserCase{"NoFollowersCount",
                 "{\"data\":{\"id\":\"7\",\"username\":\"al\",\"public_metrics\":{}}}",
                 Outcome::Malformed},
        UserCase{"CountPastInt64",
                 "{\"data\":{\"id\":\"7\",\"username\":\"al\",\"public_metrics\":"
                 "{\"followers_count\":18446744073709551615}}}",
                 Outcome::Malformed},
        UserCase{"IdAsANumber",
                 "{\"data\":{\"id\":7,\"username\":\"al\",\"public_metrics\":"
                 "{\"followers_count\":1}}}",
                 Outcome::Malformed}),
    [](const testing::TestParamInfo<UserCase>& row) { return row.param.name; });

struct UsageCase {
    std::string name;
    std::string body;
    std::optional<ProjectUsage> usage;  // nothing: malformed
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class ProjectUsageBody : public testing::TestWithParam<UsageCase> {};

TEST_P(ProjectUsageBody, IsReadInEachDocumentedShape) {
    const UsageCase& c = GetParam();
    std::optional<ProjectUsage> read;
    try {
        read = readProjectUsage(readAnswer(c.body));
    } catch (const ApiError& e) {
        EXPECT_EQ(e.kind(), ApiError::Kind::Parse) << e.what();
    }
    EXPECT_EQ(read, c.usage);
}

ProjectUsage usage(std::optional<std::uint64_t> used, std::optional<std::uint64_t> cap,
                   std::optional<int> resetDay) {
    return ProjectUsage{used, cap, resetDay};
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ProjectUsageBody,
    testing::Values(
        // The Usage API's own pages: counts as strings, the reset day a number.
        UsageCase{"StringsAsTheUsagePagesShow",
                  "{\"data\":{\"cap_reset_day\":10,\"project_cap\":\"5000000000\","
                  "\"project_id\":\"1369785403853424\",\"project_usage\":\"43435\"}}",
                  usage(43435, 5'000'000'000, 10)},
        // The OpenAPI reference: every figure a number, and problems beside the data.
        UsageCase{"NumbersAsTheReferenceShows",
                  "{\"data\":{\"cap_reset_day\":12,\"project_cap\":100000,\"project_id\":"
                  "\"12345\",\"project_usage\":40000,\"daily_project_usage\":{\"project_id\":"
                  "12345,\"usage\":[{\"date\":\"2026-02-01\",\"usage\":2200}]}},\"errors\":"
                  "[{\"title\":\"Partial\",\"detail\":\"x\",\"type\":\"about:blank\"}]}",
                  usage(40000, 100000, 12)},
        // The usage introduction's example holds the cap and days of usage, not the cycle's.
        UsageCase{"OnlyTheCapAndDailyUsage",
                  "{\"data\":{\"daily_project_usage\":[{\"date\":\"2024-01-15\",\"usage\":"
                  "[{\"app_id\":\"12345678\",\"tweets_consumed\":15420}]}],\"project_id\":"
                  "\"1234567890\",\"project_cap\":10000000}}",
                  usage(std::nullopt, 10'000'000, std::nullopt)},
        UsageCase{"AResetDayAsAString",
                  "{\"data\":{\"project_usage\":\"7\",\"project_cap\":\"9\",\"cap_reset_day\":"
                  "\"3\"}}",
                  usage(7, 9, 3)},
        UsageCase{"AResetDayThatIsNoDayIsLeftOut",
                  "{\"data\":{\"project_usage\":1,\"project_cap\":2,\"cap_reset_day\":40}}",
                  usage(1, 2, std::nullopt)},
        UsageCase{"FiguresOfNoCountsFormAreLeftOut",
                  "{\"data\":{\"project_usage\":-5,\"project_cap\":\"2000000\","
                  "\"cap_reset_day\":1.5}}",
                  usage(std::nullopt, 2'000'000, std::nullopt)},
        UsageCase{"NoDataObject", "{\"usage\":{\"posts_read\":2007}}", std::nullopt},
        UsageCase{"NeitherFigure",
                  "{\"data\":{\"project_usage\":\"lots\",\"project_cap\":[1],"
                  "\"cap_reset_day\":10}}",
                  std::nullopt},
        UsageCase{"NotJson", "<html>busy</html>", std::nullopt},
        UsageCase{"PastSixtyFourBits",
                  "{\"data\":{\"project_usage\":\"99999999999999999999\",\"project_cap\":"
                  "\"1\"}}",
                  usage(std::nullopt, 1, std::nullopt)}),
    [](const testing::TestParamInfo<UsageCase>& c) { return c.param.name; });

}  // namespace
}  // namespace twitter
