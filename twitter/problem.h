// SPDX-License-Identifier: Apache-2.0
#pragma once

// The API v2 error answers ("problems"): either one problem object at the top level
// ({"title":..,"detail":..,"type":..}) or an "errors" array of them beside or instead of "data".

#include <string>
#include <string_view>
#include <vector>

namespace twitter {

struct Problem {
    std::string title;
    std::string detail;  // "detail", or the "details" array joined by "; "
    std::string type;    // a URL such as https://api.x.com/2/problems/invalid-rules
    std::string id;      // a duplicate rule's existing id
    std::string value;
    // An access refusal's (client-forbidden) members, for a person to act on.
    std::string reason;              // e.g. client-not-enrolled
    std::string requiredEnrollment;  // e.g. Appropriate Level of API Access
    std::string registrationUrl;
    long long reset = 0;  // not from the body: filled in by callers that know it

    // True when the type's path ends in /<name> (the host varies: api.twitter.com, api.x.com).
    bool is(std::string_view name) const;

    // "title: detail", or whichever of the two there is, for a person to read.
    std::string readable() const;
};

// Every problem in a v2 answer body, in order: the top-level one and the "errors" items. Nothing
// when the body is not JSON or holds none.
std::vector<Problem> problemsOf(std::string_view body);

// True when the body is a JSON object with a "data" member.
bool hasData(std::string_view body);

}  // namespace twitter
