// SPDX-License-Identifier: Apache-2.0
#include "twitter/answers/v2_answers.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "textio/json_text.h"
#include "twitter/answers/decimal_id.h"
#include "twitter/answers/service_error.h"
#include "twitter/answers/spent_usage.h"
#include "twitter/answers/v2_refusal.h"
#include "twitter/json/json_scan.h"
#include "twitter/reshape/v11_escape.h"

namespace twitter {
namespace {

// The member `key` of `json` when it is an object that has one, else null.
const nlohmann::json* memberOf(const nlohmann::json& json, const char* key) {
    if (!json.is_object())
        return nullptr;
    const auto it = json.find(key);
    return it == json.end() ? nullptr : &*it;
}

}  // namespace

std::optional<V2User> readV2User(const Answer& answer) {
    const nlohmann::json& user = answer.member("data");
    if (!user.is_object())
        return std::nullopt;
    const nlohmann::json* username = memberOf(user, "username");
    const nlohmann::json* id = memberOf(user, "id");
    const nlohmann::json* metrics = memberOf(user, "public_metrics");
    const nlohmann::json* count =
        metrics != nullptr ? memberOf(*metrics, "followers_count") : nullptr;
    // A count past 2^63 - 1 is no count of ours: it would read as a negative one.
    const bool countFits =
        count != nullptr && count->is_number_integer() &&
        (!count->is_number_unsigned() ||
         count->get<std::uint64_t>() <=
             static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    if (username == nullptr || !username->is_string() || id == nullptr || !id->is_string() ||
        !countFits)
        throw parseError(kUserByName, "no username, id or public_metrics.followers_count");
    return V2User{username->get<std::string>(), id->get<std::string>(), count->get<std::int64_t>()};
}

std::string_view v2Username(std::string_view typed) {
    if (typed.starts_with('@'))
        typed.remove_prefix(1);
    return typed;
}

ApiError userLookupError(std::string_view name, long status, const Answer& answer,
                         std::string_view rateLimitReset) {
    const std::vector<Problem>& problems = answer.problems;
    if ((status == 200 || status == 404) && !problems.empty() && !answer.hasData() &&
        !spentUsage(status, problems)) {
        const Problem& p = problems.front();
        std::string what;
        if (p.title == "Forbidden") {
            what = "the account " + std::string(name) + " cannot be read: " + p.readable();
        } else if (p.is("resource-not-found") || p.title == "Not Found Error") {
            what = "no account named " + std::string(name) + ": " +
                   (p.detail.empty() ? p.readable() : p.detail);
        }
        if (!what.empty()) {
            return ApiError(ApiError::Kind::Http, std::move(what), status, 0,
                            refusalText(problems));
        }
    }
    return problemError(kUserByName, status, answer, rateLimitReset);
}

std::optional<V2PostsPage> readV2PostsPage(const Answer& answer) {
    // A page cut short (or no JSON at all) would read as the last page.
    if (!answer.object)
        throw parseError(kUserTweets, "not a whole JSON object");
    // Split rather than parsed: one post whose text holds a lone surrogate escape is handed on
    // raw, as v1.1's are, instead of costing the page.
    const std::string_view data = answer.raw("data");
    if (data.empty() && !answer.problems.empty())
        return std::nullopt;
    std::vector<std::string_view> posts;
    if (!data.empty()) {
        try {
            posts = splitJsonArray(data);
        } catch (const std::invalid_argument& e) {
            throw parseError(kUserTweets, e.what());
        }
    }
    V2PostsPage page;
    for (const std::string_view post : posts) {
        const auto rawId = topLevelStringMember(post, "id");
        const auto text = topLevelStringMember(post, "text");
        std::optional<std::string> id;
        if (rawId)
            id = isDecimalId(*rawId) ? std::string(*rawId) : textio::jsonStringValue(*rawId);
        if (!id || !isDecimalId(*id) || !text)
            throw parseError(kUserTweets, "a post without a decimal id or a text");
        if (page.lowestId.empty() || decimalIdLess(*id, page.lowestId))
            page.lowestId = *id;
        page.posts.push_back("{\"id\":\"" + *id + "\",\"text\":\"" + v11Escaped(*text, true) +
                             "\"}");
    }
    // Sent back as the next page's pagination_token, so as the string it is, escapes read: one
    // that is no string of Unicode (a lone surrogate) cannot be sent back.
    if (const auto rawToken = topLevelStringMember(answer.raw("meta"), "next_token")) {
        std::optional<std::string> token = textio::jsonStringValue(*rawToken);
        if (!token)
            throw parseError(kUserTweets, "a next_token that is not a JSON string");
        page.nextToken = std::move(*token);
    }
    return page;
}

}  // namespace twitter
