// SPDX-License-Identifier: Apache-2.0
#include "tests/support/fake_v2_json.h"

#include <cstdio>
#include <stdexcept>

namespace fake {
namespace {

// "Wed Oct 10 20:19:24 +0000 2018" as v2 writes it: "2018-10-10T20:19:24.000Z".
std::string isoTime(std::string_view v11) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (v11.size() != 30)
        throw std::invalid_argument("fake: not a v1.1 time");
    int month = 0;
    while (month < 12 && v11.substr(4, 3) != kMonths[month])
        ++month;
    char text[32];
    std::snprintf(text, sizeof text, "%s-%02d-%sT%s.000Z", std::string(v11.substr(26, 4)).c_str(),
                  month + 1, std::string(v11.substr(8, 2)).c_str(),
                  std::string(v11.substr(11, 8)).c_str());
    return text;
}

answers::V2Author authorOf(const FakeUser& u) {
    return {u.id, u.screenName, u.name};
}

}  // namespace

std::string v2PostMessage(const Tweet& t, const std::vector<RuleRef>& rules,
                          const V2TextStyle& style) {
    const answers::V2Post post{t.id, t.text, authorOf(t.user), isoTime(t.createdAt)};
    return answers::v2PostMessage(post, rules, style, {{"1", "someone_else", "x"}});
}

std::string v2TimelinePost(const Tweet& t, const V2TextStyle& style) {
    return answers::v2TimelinePost(t.id, t.text, style);
}

std::string v2User(const FakeUser& u) {
    return answers::v2User({authorOf(u), u.followersCount, u.friendsCount, u.statusesCount});
}

int spentUsageStatus(SpentUsage how) {
    return how == SpentUsage::MonthlyCap ? 429 : 402;
}

std::string spentUsageBody(SpentUsage how) {
    switch (how) {
        case SpentUsage::MonthlyCap:
            return "{\"account_id\":\"1122334455\",\"product_name\":\"standard-basic\","
                   "\"title\":\"UsageCapExceeded\",\"period\":\"Monthly\",\"scope\":"
                   "\"Product\",\"detail\":\"Usage cap exceeded: Monthly product cap\","
                   "\"type\":\"https://api.twitter.com/2/problems/usage-capped\"}";
        case SpentUsage::Credits:
            return v2Problem("CreditsDepleted",
                             "Your enrolled account [1122334455] does not have any credits to "
                             "fulfill this request.",
                             "credits-depleted");
        case SpentUsage::Credits402Bare:
            return "Payment Required";
        case SpentUsage::None:
            break;
    }
    throw std::invalid_argument("fake: usage that is not spent has no answer");
}

}  // namespace fake
