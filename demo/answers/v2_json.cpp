// SPDX-License-Identifier: Apache-2.0
#include "demo/answers/v2_json.h"

// GCC 12 reports -Wrestrict for `"literal" + std::string&&` (its bug 105329); this file builds
// JSON that way throughout.
#pragma GCC diagnostic ignored "-Wrestrict"

namespace answers {
namespace {

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// A name as v2 writes it beside a post's text: escaped to ASCII when the text is, otherwise
// plain (never HTML-escaped, and characters beyond the BMP stay raw).
std::string nameLiteral(std::string_view name, const V2TextStyle& style) {
    V2TextStyle forNames;
    forNames.asciiEscaped = style.asciiEscaped;
    return v2String(name, forNames);
}

}  // namespace

std::string v2PostMessage(const V2Post& post, const std::vector<RuleRef>& rules,
                          const V2TextStyle& style, const std::vector<V2Author>& others) {
    std::string matching = "[";
    for (const RuleRef& r : rules) {
        if (matching.size() > 1) {
            matching += ',';
        }
        matching += "{\"id\":" + quoted(r.id) + ",\"tag\":" + plainString(r.tag) + "}";
    }
    matching += ']';
    std::string users;
    for (const V2Author& other : others) {
        users += "{\"username\":" + plainString(other.username) + ",\"id\":" + quoted(other.id) +
                 ",\"name\":" + plainString(other.name) + "},";
    }
    const V2Author& a = post.author;
    // The rules first and the text last: v2 promises no order, and a client must not depend on
    // one.
    return "{\"matching_rules\":" + matching + ",\"includes\":{\"users\":[" + users +
           "{\"name\":" + nameLiteral(a.name, style) + ",\"id\":" + quoted(a.id) +
           ",\"username\":" + nameLiteral(a.username, style) +
           "}]},\"data\":{\"edit_history_tweet_ids\":[" + quoted(post.id) +
           "],\"author_id\":" + quoted(a.id) + ",\"created_at\":" + quoted(post.createdAt) +
           ",\"id\":" + quoted(post.id) + ",\"text\":" + v2String(post.text, style) + "}}";
}

std::string v2TimelinePost(std::string_view id, std::string_view heldText,
                           const V2TextStyle& style) {
    return "{\"edit_history_tweet_ids\":[" + quoted(id) + "],\"id\":" + quoted(id) +
           ",\"text\":" + v2String(heldText, style) + "}";
}

std::string v2User(const V2Account& account) {
    const V2Author& a = account.who;
    return "{\"data\":{\"id\":" + quoted(a.id) + ",\"name\":" + plainString(a.name) +
           ",\"public_metrics\":{\"followers_count\":" + std::to_string(account.followers) +
           ",\"following_count\":" + std::to_string(account.following) +
           ",\"tweet_count\":" + std::to_string(account.posts) +
           ",\"listed_count\":3},\"username\":" + plainString(a.username) + "}}";
}

std::string v2PostsPage(const std::vector<std::string>& posts, std::string_view newestId,
                        std::string_view oldestId, const std::optional<std::string>& nextToken) {
    std::string data;
    for (const std::string& post : posts) {
        if (!data.empty()) {
            data += ',';
        }
        data += post;
    }
    std::string meta = "\"meta\":{\"result_count\":" + std::to_string(posts.size()) +
                       ",\"newest_id\":" + quoted(newestId) + ",\"oldest_id\":" + quoted(oldestId);
    if (nextToken) {
        meta += ",\"next_token\":" + quoted(*nextToken);
    }
    return "{\"data\":[" + data + "]," + meta + "}}";
}

std::string v2PostsEnd(std::string_view previousToken) {
    return "{\"meta\":{\"result_count\":0,\"previous_token\":" + quoted(previousToken) + "}}";
}

std::string v2Usage(int capResetDay, std::int64_t projectCap, std::string_view projectId,
                    std::int64_t projectUsage) {
    return "{\"data\":{\"cap_reset_day\":" + std::to_string(capResetDay) +
           ",\"project_cap\":" + quoted(std::to_string(projectCap)) +
           ",\"project_id\":" + quoted(projectId) +
           ",\"project_usage\":" + quoted(std::to_string(projectUsage)) + "}}";
}

}  // namespace answers
