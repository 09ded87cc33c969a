// SPDX-License-Identifier: Apache-2.0
#pragma once

// API v2-shaped JSON for the fake's own posts and users (demo/answers writes it, as the sample
// service's is written), and the answers that say the app's paid usage is spent.

#include <string>
#include <vector>

#include "demo/answers/json_literal.h"
#include "demo/answers/v2_json.h"
#include "demo/answers/v2_problems.h"
#include "tests/support/fake_tweets.h"

namespace fake {

// How the fake's v2 writes texts (V2TextStyle): a Tweet's text is the text as v1.1 gives it
// (with & < > HTML-escaped, as v1.1 escapes them), and so as the service holds it.
using answers::operationalDisconnect;
using answers::RuleRef;
using answers::v2Errors;
using answers::v2Problem;
using answers::v2String;
using answers::V2TextStyle;

// One message of the v2 filtered stream for a post, matching `rules`; an account of another
// post's comes first in its "includes", so that the author is found by id.
std::string v2PostMessage(const Tweet& tweet, const std::vector<RuleRef>& rules,
                          const V2TextStyle& style);

// One post object as a user's posts timeline lists it.
std::string v2TimelinePost(const Tweet& tweet, const V2TextStyle& style);

// {"data":{...}} of a user lookup with public_metrics.
std::string v2User(const FakeUser& user);

// How the app's paid usage can be spent, and the answers that say so.
enum class SpentUsage {
    None,
    MonthlyCap,      // 429 with the usage-capped problem
    Credits,         // 402 with a CreditsDepleted problem (a guessed body: none is documented)
    Credits402Bare,  // 402 with no JSON at all
};

// The status and body of the answer for `how` (not None).
int spentUsageStatus(SpentUsage how);
std::string spentUsageBody(SpentUsage how);

}  // namespace fake
