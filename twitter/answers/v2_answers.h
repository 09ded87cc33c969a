// SPDX-License-Identifier: Apache-2.0
#pragma once

// The two API v2 REST answers the export reads, each read once (answer.h): the user lookup and one
// page of a user's posts. An answer that is malformed throws an ApiError (Parse) naming the
// endpoint; one that is a failure the service explains in its problems gives nothing, and the
// caller reports those problems.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "twitter/answers/answer.h"
#include "twitter/api_error.h"

namespace twitter {

inline constexpr std::string_view kUserByName = "users/by/username";
inline constexpr std::string_view kUserTweets = "users/tweets";

struct V2User {
    std::string username;
    std::string id;
    std::int64_t followersCount = 0;
};

// The answer to GET /2/users/by/username/<name>: data.username, data.id and
// data.public_metrics.followers_count, or nothing when there is no data object (a failed lookup,
// whatever else the body holds). Throws when the data lacks one of the three.
std::optional<V2User> readV2User(const Answer& answer);

// The name to look up over v2: the typed name without one leading @, since a v2 username never
// holds one (and the path refuses it).
std::string_view v2Username(std::string_view typed);

// A lookup of `name` that gave no user. "No data, some errors" with 200 or 404 is an account that
// is not there ("no account named x: <the service's detail>") or, titled Forbidden, one that
// cannot be read (suspended); anything else reads as problemError words it.
ApiError userLookupError(std::string_view name, long status, const Answer& answer,
                         std::string_view rateLimitReset);

struct V2PostsPage {
    // Each post as {"id":"<id>","text":"<text>"}, the text escaped as v1.1 escapes it, so that
    // statusText reads the same text from it; in the page's order.
    std::vector<std::string> posts;
    std::string lowestId;   // the lowest of the posts' ids; empty when there are none
    std::string nextToken;  // meta.next_token; empty on the last page
};

// One page of GET /2/users/<id>/tweets, read with its data Raw (DataReading::Raw: its posts are
// split without decoding them), or nothing when it has no data and some problems (a protected
// account, say). An empty end ({"meta":{"result_count":0}}) is a page without posts. Throws when
// the body is not a whole JSON object (cut short, say: it would read as the last page), the data
// is not an array or a post has no decimal id or no text.
std::optional<V2PostsPage> readV2PostsPage(const Answer& answer);

}  // namespace twitter
