// SPDX-License-Identifier: Apache-2.0
#pragma once

// An HTTP answer's body read once, into what every reader of an answer needs: its members as JSON,
// API v2's problems and v1.1's error code and message. Each reader of an answer (the REST client,
// the rules, the bearer token, the usage, a stream's error answer, the wording of a failure)
// takes this value and none parses the body again. Every JSON text of an answer reaches the
// parser here, with each lone surrogate escape read as U+FFFD: the parser refuses one, and one in
// a member nobody reads (a description, say) must not cost the answer. A stream's messages are no
// answers: they have a one-pass reader of their own (reshape/v2_post.h).

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "twitter/answers/problem.h"

namespace twitter {

// Whether the data member is parsed with the rest, or left as the text it came in: a page of posts
// is split without decoding it, so that one post's text reaches its reader as sent.
enum class DataReading { Parsed, Raw };

struct Answer {
    std::string_view body;  // as sent; the views below point into it
    // The body is one whole JSON object. `members` holds its members, the last of each name, all
    // of them parsed but for a data member read Raw; empty when the body is not an object.
    bool object = false;
    nlohmann::json members = nlohmann::json::object();
    // Each member's JSON text as sent (the last of each name), for what must be read exactly as
    // sent: a page's posts, a token sent back.
    std::map<std::string, std::string_view, std::less<>> rawMembers;
    // API v2's problems: the top level when it is one ({"title":..,"detail":..,"type":..}), then
    // each object of "errors", in order.
    std::vector<Problem> problems;
    // v1.1's shapes: the first error of {"errors":[{"code":..,"message":..}]}, or {"error":".."}.
    int serviceCode = 0;
    std::string serviceMessage;

    // A data member that is not null.
    bool hasData() const;
    // The member `name` as JSON; null when there is none (or it is data read Raw).
    const nlohmann::json& member(const std::string& name) const;
    // The member `name` as sent; empty when there is none.
    std::string_view raw(std::string_view name) const;
};

// The body read; a body that is not a JSON object gives an answer with nothing in it but the body.
Answer readAnswer(std::string_view body, DataReading data = DataReading::Parsed);

}  // namespace twitter
