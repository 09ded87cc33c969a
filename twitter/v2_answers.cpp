#include "twitter/v2_answers.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "twitter/decimal_id.h"
#include "twitter/json_scan.h"
#include "twitter/problem.h"
#include "twitter/service_error.h"
#include "twitter/v2_post.h"

namespace twitter {
namespace {

// The raw value of member `key` of a JSON object's top level, or empty.
std::string_view memberOf(std::string_view object, std::string_view key) {
    std::string_view found;
    forEachMember(object, [&](std::string_view name, std::string_view value) {
        if (name == key && found.empty())
            found = value;
    });
    return found;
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
    if (username == user.end() || !username->is_string() || id == user.end() || !id->is_string() ||
        metrics == user.end() || !metrics->is_object() || !metrics->contains("followers_count") ||
        !(*metrics)["followers_count"].is_number_integer())
        throw parseError(kUserByName, "no username, id or public_metrics.followers_count");
    return V2User{username->get<std::string>(), id->get<std::string>(),
                  (*metrics)["followers_count"].get<std::int64_t>()};
}

std::optional<V2PostsPage> readV2PostsPage(std::string_view body) {
    // Scanned rather than parsed: one post whose text holds a lone surrogate escape is handed on
    // raw, as v1.1's are, instead of costing the page.
    const std::string_view data = memberOf(body, "data");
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
        const auto id = topLevelStringMember(post, "id");
        const auto text = topLevelStringMember(post, "text");
        if (!id || !isDecimalId(*id) || !text)
            throw parseError(kUserTweets, "a post without a decimal id or a text");
        if (page.lowestId.empty() || decimalIdLess(*id, page.lowestId))
            page.lowestId = std::string(*id);
        page.posts.push_back("{\"id\":\"" + std::string(*id) + "\",\"text\":\"" +
                             v11Escaped(*text, true) + "\"}");
    }
    if (const auto token = topLevelStringMember(memberOf(body, "meta"), "next_token"))
        page.nextToken = std::string(*token);
    return page;
}

}  // namespace twitter
