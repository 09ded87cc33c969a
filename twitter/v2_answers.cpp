// SPDX-License-Identifier: Apache-2.0
#include "twitter/v2_answers.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "twitter/decimal_id.h"
#include "twitter/json_scan.h"
#include "twitter/problem.h"
#include "twitter/service_error.h"
#include "twitter/spent_usage.h"
#include "twitter/v11_escape.h"
#include "twitter/v2_refusal.h"

namespace twitter {
namespace {

// The raw values of a page's data and meta, the first of each name; throws unless the body is a
// whole JSON object, since a page cut short (or no JSON at all) would read as the last page.
struct PageMembers {
    std::string_view data;
    std::string_view meta;
};

PageMembers pageMembers(std::string_view body) {
    PageMembers m;
    const bool whole = forEachMember(body, [&](std::string_view name, std::string_view value) {
        if (name == "data" && m.data.empty()) {
            m.data = value;
        } else if (name == "meta" && m.meta.empty()) {
            m.meta = value;
        }
    });
    if (!whole)
        throw parseError(kUserTweets, "not a whole JSON object");
    return m;
}

// The value of a JSON string given its raw content (between the quotes, still escaped), or
// nothing when that is no JSON string's content.
std::optional<std::string> decoded(std::string_view raw) {
    std::string quoted;
    quoted.reserve(raw.size() + 2);
    quoted += '"';
    quoted += raw;
    quoted += '"';
    const auto value = nlohmann::json::parse(quoted, nullptr, false);
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
}

}  // namespace

std::optional<V2User> readV2User(std::string_view body) {
    // A lone surrogate in some other member (the description, say) must not cost us the three
    // members we need.
    const auto json = nlohmann::json::parse(replaceLoneSurrogates(body), nullptr, false);
    if (!json.is_object() || !json.contains("data") || !json["data"].is_object())
        return std::nullopt;
    const auto& user = json["data"];
    const auto username = user.find("username");
    const auto id = user.find("id");
    const auto metrics = user.find("public_metrics");
    const nlohmann::json* count = nullptr;
    if (metrics != user.end() && metrics->is_object()) {
        if (const auto c = metrics->find("followers_count"); c != metrics->end())
            count = &*c;
    }
    // A count past 2^63 - 1 is no count of ours: it would read as a negative one.
    const bool countFits =
        count != nullptr && count->is_number_integer() &&
        (!count->is_number_unsigned() ||
         count->get<std::uint64_t>() <=
             static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    if (username == user.end() || !username->is_string() || id == user.end() || !id->is_string() ||
        !countFits)
        throw parseError(kUserByName, "no username, id or public_metrics.followers_count");
    return V2User{username->get<std::string>(), id->get<std::string>(), count->get<std::int64_t>()};
}

std::string_view v2Username(std::string_view typed) {
    if (typed.starts_with('@'))
        typed.remove_prefix(1);
    return typed;
}

ApiError userLookupError(std::string_view name, long status, std::string_view body,
                         std::string_view rateLimitReset) {
    const std::vector<Problem> problems = problemsOf(body);
    if ((status == 200 || status == 404) && !problems.empty() && !hasData(body) &&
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
    return problemError(kUserByName, status, body, rateLimitReset);
}

std::optional<V2PostsPage> readV2PostsPage(std::string_view body) {
    // Scanned rather than parsed: one post whose text holds a lone surrogate escape is handed on
    // raw, as v1.1's are, instead of costing the page.
    const auto [data, meta] = pageMembers(body);
    if (data.empty() && !problemsOf(body).empty())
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
            id = isDecimalId(*rawId) ? std::string(*rawId) : decoded(*rawId);
        if (!id || !isDecimalId(*id) || !text)
            throw parseError(kUserTweets, "a post without a decimal id or a text");
        if (page.lowestId.empty() || decimalIdLess(*id, page.lowestId))
            page.lowestId = *id;
        page.posts.push_back("{\"id\":\"" + *id + "\",\"text\":\"" + v11Escaped(*text, true) +
                             "\"}");
    }
    // Sent back as the next page's pagination_token, so as the string it is, escapes read.
    if (const auto rawToken = topLevelStringMember(meta, "next_token")) {
        auto token = decoded(*rawToken);
        if (!token)
            throw parseError(kUserTweets, "a next_token that is not a JSON string");
        page.nextToken = std::move(*token);
    }
    return page;
}

}  // namespace twitter
