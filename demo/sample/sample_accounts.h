// SPDX-License-Identifier: Apache-2.0
#pragma once

// The accounts whose timelines the sample service serves, named so that a user can guess them:
// one of 30 posts, one of more posts than the service's cap of 3,200, a protected one, and a name
// that no account has.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "demo/answers/v2_json.h"
#include "demo/sample/post_ids.h"

namespace sample {

struct SampleAccount {
    answers::V2Account account;  // what a lookup answers (public_metrics.tweet_count = posts)
    std::size_t posts = 0;       // in its timeline, newest first; the service serves 3,200 at most
    bool isProtected = false;    // found, but its posts are refused
    const char* about = "";      // what it shows, for the user: "30 posts"
};

const std::vector<SampleAccount>& sampleAccounts();

// A name that no sample account has, for the user to try.
inline constexpr std::string_view kNoSuchAccount = "no_such_user";

// The account of that username (ignoring case, as the service does) or id; nullptr when none.
const SampleAccount* accountNamed(std::string_view username);
const SampleAccount* accountWithId(std::string_view id);

struct TimelinePost {
    std::string id;    // decimal, falling from the newest
    std::string text;  // as the service holds it: & < > HTML-escaped
};

// The account's whole timeline, newest first, the newest an hour before `now`, older ones a few
// hours apart; the same seed writes the same posts.
std::vector<TimelinePost> timelineOf(const SampleAccount& account, std::uint32_t seed,
                                     Clock::time_point now);

}  // namespace sample
