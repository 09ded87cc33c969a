// SPDX-License-Identifier: Apache-2.0
#pragma once

// API v2's JSON for posts and accounts, as the service writes it: the filtered stream's post
// messages, a user lookup and the pages of a user's posts. Members come in an order of our own
// (v2 promises none), so that a client that counts on one is caught.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "demo/answers/json_literal.h"

namespace answers {

// An account as a post's "includes" and a user lookup name it.
struct V2Author {
    std::string id;  // decimal
    std::string username;
    std::string name;
};

struct V2Post {
    std::string id;    // decimal; ids exceed 2^53
    std::string text;  // as the service holds it: & < > HTML-escaped
    V2Author author;
    std::string createdAt;  // ISO 8601 as v2 writes it: "2018-10-10T20:19:24.000Z"
};

// A rule that a stream message says the post matched.
struct RuleRef {
    std::string id;
    std::string tag;
};

// One message of GET /2/tweets/search/stream for `post`, matching `rules`. `others` are further
// accounts in "includes", listed before the author.
std::string v2PostMessage(const V2Post& post, const std::vector<RuleRef>& rules,
                          const V2TextStyle& style, const std::vector<V2Author>& others = {});

// One post object as GET /2/users/<id>/tweets lists it.
std::string v2TimelinePost(std::string_view id, std::string_view heldText,
                           const V2TextStyle& style);

struct V2Account {
    V2Author who;
    std::int64_t followers = 0;
    std::int64_t following = 0;
    std::int64_t posts = 0;
};

// {"data":{...}} of GET /2/users/by/username/<name>?user.fields=public_metrics.
std::string v2User(const V2Account& account);

// One page of a user's posts: `posts` are v2TimelinePost objects, newest first, and
// `nextToken` leads to the next page (none on the last).
std::string v2PostsPage(const std::vector<std::string>& posts, std::string_view newestId,
                        std::string_view oldestId, const std::optional<std::string>& nextToken);

// The page past a timeline's end: no posts, only the way back.
std::string v2PostsEnd(std::string_view previousToken);

// GET /2/usage/tweets, in the shape that writes its numbers as strings.
std::string v2Usage(int capResetDay, std::int64_t projectCap, std::string_view projectId,
                    std::int64_t projectUsage);

}  // namespace answers
