// SPDX-License-Identifier: Apache-2.0
#pragma once

// One of API v2's error answers ("problems"): either the object at the top level of an answer
// ({"title":..,"detail":..,"type":..}) or an item of its "errors" array, beside or instead of
// "data". An answer's problems are read with the rest of it (answer.h).

#include <string>
#include <string_view>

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

    // True when the type's path ends in /<name> (the host varies: api.twitter.com, api.x.com).
    bool is(std::string_view name) const;

    // "title: detail", or whichever of the two there is, for a person to read.
    std::string readable() const;
};

}  // namespace twitter
