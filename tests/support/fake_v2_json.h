// SPDX-License-Identifier: Apache-2.0
#pragma once

// API v2-shaped JSON for the fake: the stream's post messages, problems, users and timeline
// pages. Members come in an order of the fake's own (v2 promises none), and texts are written in
// one of the two ways v2 may write them.

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fake_tweets.h"

namespace fake {

// How the fake's v2 writes texts. A Tweet's text is the text as v1.1 gives it (with & < >
// HTML-escaped, as v1.1 escapes them).
struct V2TextStyle {
    bool htmlEscaped = true;    // & < > stay &amp; &lt; &gt;; false: written as the characters
    bool asciiEscaped = false;  // non-ASCII as \uXXXX; false: raw UTF-8
    // As recorded answers write texts: the BMP as raw UTF-8, characters beyond it as upper-case
    // surrogate pairs (\uD83D\uDE00). Wins over asciiEscaped.
    bool astralEscaped = false;
};

struct RuleRef {
    std::string id;
    std::string tag;
};

// The JSON string literal (with its quotes) for a v1.1 text, as the fake's v2 writes it.
std::string v2String(std::string_view v11Text, const V2TextStyle& style);

// One message of the v2 filtered stream for a post, matching `rules`.
std::string v2PostMessage(const Tweet& tweet, const std::vector<RuleRef>& rules,
                          const V2TextStyle& style);

// One post object as a user's posts timeline lists it.
std::string v2TimelinePost(const Tweet& tweet, const V2TextStyle& style);

// {"data":{...}} of a user lookup with public_metrics.
std::string v2User(const FakeUser& user);

// A problem object (title, detail, type ending in /<typeName>) with extra members.
std::string v2Problem(std::string_view title, std::string_view detail, std::string_view typeName,
                      std::string_view extra = {});

// {"errors":[<problem>]}.
std::string v2Errors(const std::string& problem);

// The operational-disconnect message the stream sends before it closes.
std::string operationalDisconnect();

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
