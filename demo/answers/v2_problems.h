// SPDX-License-Identifier: Apache-2.0
#pragma once

// API v2's problem objects: its refusals and notices, in the service's words, for the answers
// and stream messages that carry them.

#include <string>
#include <string_view>

namespace answers {

// A problem object (title, detail, type ending in /<typeName>) with `extra` members.
std::string v2Problem(std::string_view title, std::string_view detail, std::string_view typeName,
                      std::string_view extra = {});

// {"errors":[<problem>]}.
std::string v2Errors(const std::string& problem);

// A username v2 takes: ^[A-Za-z0-9_]{1,15}$.
bool validUsername(std::string_view name);

// The user lookup's answers: no such account (HTTP 200 or 404, no "data"), a suspended one, and
// a name outside the pattern (HTTP 400).
std::string userNotFound(std::string_view name);
std::string userSuspended(std::string_view name);
std::string invalidUsername(std::string_view name);

// A user's posts: no account with that id, and a protected account's (HTTP 200, no "data").
std::string userIdNotFound(std::string_view id);
std::string postsNotAuthorized(std::string_view id);

// A request whose parameter or body v2 does not take (HTTP 400).
std::string invalidRequest(std::string_view detail);

// A request without the bearer token the service handed out (HTTP 401).
std::string unauthorized();

// The filtered stream's refusals: the app's one connection is taken (HTTP 429), no rules to
// filter by (HTTP 409), and a service too busy to take it (HTTP 503).
std::string tooManyConnections();
std::string noRules();
std::string serviceUnavailable();

// The message the stream sends before it closes for operational reasons.
std::string operationalDisconnect();

}  // namespace answers
