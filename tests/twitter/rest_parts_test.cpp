// SPDX-License-Identifier: Apache-2.0
// The pure pieces under the REST client: decimal ids, raw JSON scanning, error bodies.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "twitter/answers/decimal_id.h"
#include "twitter/answers/service_error.h"
#include "twitter/json/json_scan.h"

namespace {

struct DecrementCase {
    const char* name;
    const char* in;
    const char* out;
};

void PrintTo(const DecrementCase& row, std::ostream* os) {
    *os << row.in;
}

class DecimalIdDecrement : public testing::TestWithParam<DecrementCase> {};

TEST_P(DecimalIdDecrement, IsExactBeyondEveryMachineWidth) {
    const DecrementCase& row = GetParam();
    EXPECT_EQ(twitter::decrementDecimalId(row.in), row.out) << row.in;
}

INSTANTIATE_TEST_SUITE_P(
    Ids, DecimalIdDecrement,
    testing::ValuesIn(std::vector<DecrementCase>{
        {"One", "1", "0"},
        {"Ten", "10", "9"},
        {"Thousand", "1000", "999"},
        {"JustAboveTheDoubleMantissa", "9007199254740993", "9007199254740992"},
        {"NineteenDigits", "1234567890123456789", "1234567890123456788"},
        {"JustAboveUnsigned64Bits", "18446744073709551616", "18446744073709551615"},
    }),
    [](const testing::TestParamInfo<DecrementCase>& p) { return std::string(p.param.name); });

TEST(DecimalId, RefusesWhatIsNotAPositiveIdAndComparesByValue) {
    for (const char* bad : {"0", "", "12a", "007", "-1"})
        EXPECT_THROW((void)twitter::decrementDecimalId(bad), std::invalid_argument) << bad;
    EXPECT_TRUE(twitter::decimalIdLess("999", "1000"));
    EXPECT_TRUE(twitter::decimalIdLess("1234567890123456788", "1234567890123456789"));
    EXPECT_FALSE(twitter::decimalIdLess("1000", "1000"));
}

TEST(JsonScan, SplitsAnArrayIntoRawElementsWhateverTheyHold) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(twitter::splitJsonArray("[]"), V{});
    EXPECT_EQ(twitter::splitJsonArray(" [ ] "), V{});
    EXPECT_EQ(twitter::splitJsonArray(R"([{"a":"],\"[{"},  2 ,"x,y" , [1,[2]] ,{}])"),
              (V{R"({"a":"],\"[{"})", "2", R"("x,y")", "[1,[2]]", "{}"}));
    EXPECT_EQ(twitter::splitJsonArray(R"([{"t":"\ud83d"},{"t":"ok"}])"),
              (V{R"({"t":"\ud83d"})", R"({"t":"ok"})"}));
    for (const char* bad : {"", "{}", "[", "[1,", R"([{"a":"])", "[1 2]", "[1],", "[,]"})
        EXPECT_THROW((void)twitter::splitJsonArray(bad), std::invalid_argument) << bad;
}

TEST(JsonScan, FindsATopLevelStringMemberOnly) {
    const std::string_view status =
        R"({"id":5,"user":{"id_str":"1"},"text":"a \"id_str\":\"2\"","id_str":"1234567890123456789"})";
    EXPECT_EQ(twitter::topLevelStringMember(status, "id_str"), "1234567890123456789");
    EXPECT_EQ(twitter::topLevelStringMember(R"({"id_str":7})", "id_str"), std::nullopt);
    EXPECT_EQ(twitter::topLevelStringMember(R"({"id":1})", "id_str"), std::nullopt);
    EXPECT_EQ(twitter::topLevelStringMember(R"({"id_str":"3)", "id_str"), std::nullopt);
    EXPECT_EQ(twitter::topLevelStringMember("[1]", "id_str"), std::nullopt);
}

struct SurrogateCase {
    const char* name;
    std::string_view in, out;
};

void PrintTo(const SurrogateCase& row, std::ostream* os) {
    *os << row.in;
}

class JsonScanSurrogates : public testing::TestWithParam<SurrogateCase> {};

TEST_P(JsonScanSurrogates, ReplacesOnlyLoneSurrogateEscapes) {
    const SurrogateCase& row = GetParam();
    EXPECT_EQ(twitter::replaceLoneSurrogates(row.in), row.out) << row.in;
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, JsonScanSurrogates,
    testing::ValuesIn(std::vector<SurrogateCase>{
        {"HighHalfAtTheEnd", R"("a\ud83d")", R"("a\ufffd")"},
        {"LowHalfAlone", R"("\ude00b")", R"("\ufffdb")"},
        {"ProperPairStays", R"("\ud83d\ude00")", R"("\ud83d\ude00")"},
        {"LoneHighBeforeAPair", R"("\ud83d\ud83d\ude00")", R"("\ufffd\ud83d\ude00")"},
        {"EscapedBackslashThenText", R"("\\ud83d")", R"("\\ud83d")"},
        {"OtherEscapesStay", R"("\u00e9\n\"")", R"("\u00e9\n\"")"},
        {"CutShortIsNotAnEscape", R"("\ud83")", R"("\ud83")"},
    }),
    [](const testing::TestParamInfo<SurrogateCase>& p) { return std::string(p.param.name); });

struct ServiceErrorCase {
    const char* name;
    long status;
    std::string body;
    int code;
    std::string message;
    std::string what;
};

void PrintTo(const ServiceErrorCase& row, std::ostream* os) {
    *os << row.name;
}

class ServiceErrorBody : public testing::TestWithParam<ServiceErrorCase> {};

TEST_P(ServiceErrorBody, ReadsBothBodyShapesAndQuotesOnlyShortPlainText) {
    const ServiceErrorCase& row = GetParam();
    const twitter::ApiError e =
        twitter::httpError("users/show", row.status, twitter::readAnswer(row.body));
    EXPECT_EQ(e.kind(), twitter::ApiError::Kind::Http);
    EXPECT_EQ(e.httpStatus(), row.status);
    EXPECT_EQ(e.serviceCode(), row.code);
    EXPECT_EQ(e.serviceMessage(), row.message);
    EXPECT_EQ(std::string(e.what()), row.what);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ServiceErrorBody,
    testing::ValuesIn(std::vector<ServiceErrorCase>{
        {"ErrorsArray", 404, R"({"errors":[{"code":50,"message":"User not found."}]})", 50,
         "User not found.", "HTTP 404 from users/show: User not found. (code 50)"},
        {"RequestAndError", 401,
         R"({"request":"\/1.1\/statuses\/user_timeline.json","error":"Not authorized."})", 0,
         "Not authorized.", "HTTP 401 from users/show: Not authorized."},
        {"ShortPlainTextIsQuoted", 420, "Exceeded connect limit", 0, "",
         "HTTP 420 from users/show: Exceeded connect limit"},
        {"HtmlIsNotQuoted", 502, "<html><body>Bad gateway</body></html>", 0, "",
         "HTTP 502 from users/show"},
        {"EmptyBody", 503, "", 0, "", "HTTP 503 from users/show"},
        {"ErrorsNotAnArray", 500, R"({"errors":"odd"})", 0, "", "HTTP 500 from users/show"},
    }),
    [](const testing::TestParamInfo<ServiceErrorCase>& p) { return std::string(p.param.name); });

}  // namespace
