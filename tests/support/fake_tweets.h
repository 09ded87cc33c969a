// SPDX-License-Identifier: Apache-2.0
#pragma once

// Service-shaped JSON for the fake: compact, members in the service's order, non-ASCII written as
// \uXXXX escapes and '/' as "\/", as the service writes them (demo/answers/json_literal.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "demo/answers/json_literal.h"

namespace fake {

struct FakeUser {
    std::string id = "2244994945";
    std::string screenName = "PelloranDev";
    std::string name = "Pelloran Dev";
    std::string location = "Lisbon";
    std::string description = "Testing the collector.";
    // Appended to the escaped description as is, like Tweet::rawTextSuffix.
    std::string rawDescriptionSuffix;
    std::int64_t followersCount = 1234;
    std::int64_t friendsCount = 56;
    std::int64_t statusesCount = 789;
    bool isProtected = false;
};

struct Tweet {
    std::string id = "1234567890123456789";    // decimal; ids exceed 2^53
    std::string text = "Hello from the fake";  // UTF-8
    // Appended to the escaped text as is: "\\ud83d" gives a lone surrogate, as a cut text holds.
    std::string rawTextSuffix;
    std::string createdAt = "Wed Oct 10 20:19:24 +0000 2018";
    FakeUser user;
};

// The JSON string literal (with its quotes) for UTF-8 text, escaped as the service does.
using answers::jsonString;

// One status object, compact, in the service's member order.
std::string tweetJson(const Tweet& tweet);

// One user object as users/show.json answers it.
std::string userJson(const FakeUser& user);

// Stream notices.
std::string limitNotice(std::int64_t track);
std::string deleteNotice(std::string_view statusId, std::string_view userId);

// The i-th of four everyday statuses, taking turns: a hashtag, a mention with quotes, a retweet,
// non-ASCII letters with an emoji; from two users, with the id 1340407582946050049 + i.
Tweet sampleTweet(std::size_t i);

// A status padded (in its user's description) to at least `bytes` bytes of JSON.
std::string tweetOfSize(std::size_t bytes, Tweet tweet = {});

// n statuses of `user`, newest first, with ids that fall by uneven steps from newestId (> 2^53,
// so a client that turns them into doubles loses them).
std::vector<Tweet> makeTimeline(std::size_t n, const FakeUser& user,
                                std::string_view newestId = "1234567890123456789");

// True when decimal a < b (no leading zeros).
bool decimalLess(std::string_view a, std::string_view b);

}  // namespace fake
