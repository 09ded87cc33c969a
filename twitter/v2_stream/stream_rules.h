// SPDX-License-Identifier: Apache-2.0
#pragma once

// The app's rules of the v2 filtered stream (/2/tweets/search/stream/rules, with the bearer
// token): add one, delete some, and delete those an earlier process of ours left behind. Each
// call makes its requests on the calling thread.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "twitter/auth.h"
#include "twitter/http/http_session.h"
#include "twitter/stream_options.h"

namespace twitter {

class BearerToken;
class RuleTags;

// The rules endpoint, as failures name it.
inline constexpr const char* kRulesEndpoint = "tweets/search/stream/rules";

// The service would not take a rule (invalid, over the cap, an access level without the
// stream); what() is the service's title and detail.
class RuleRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What a second Pelloran of this machine with the same keys is told.
inline constexpr std::string_view kAnotherPelloran =
    "another Pelloran is streaming with these keys on this machine; its rules are left alone: "
    "stop its streams first, or run this one with other keys";

class StreamRules {
  public:
    // Asks with `token`; the rules of this process are those tagged with `tags`.
    StreamRules(BearerToken& token, const RuleTags& tags) : token_(token), tags_(tags) {}

    struct Added {
        std::string id;
        bool created = false;  // added now; false: the service had the same rule already
    };

    // Adds the rule `value` tagged `tag`, or finds the same rule already there. Throws
    // RuleRefused, or ApiError when the service cannot be reached.
    Added add(const Auth& auth, const StreamOptions& options, const std::string& value,
              const std::string& tag, const std::function<bool()>& cancelled);

    struct Listed {
        std::string id;
        std::string value;
        std::string tag;
    };
    // The app's rules as the service lists them. Throws ApiError.
    std::vector<Listed> list(const Auth& auth, const StreamOptions& options,
                             const std::function<bool()>& cancelled);

    // Deletes the rules `ids`. Throws ApiError.
    void remove(const Auth& auth, const StreamOptions& options, const std::vector<std::string>& ids,
                const std::function<bool()>& cancelled);

    // Deletes the rules tagged by this machine (RuleTags::machineTag) that are not this process's
    // (RuleTags::ruleTag); call it only while holding the app key's lock, when no other process
    // of this machine can own them. Throws ApiError.
    void removeStale(const Auth& auth, const StreamOptions& options,
                     const std::function<bool()>& cancelled);

  private:
    // One request with the bearer token, fetched again once when it is refused.
    HttpAnswer request(const Auth& auth, const StreamOptions& options, const std::string& method,
                       const std::string& body, const std::function<bool()>& cancelled);

    BearerToken& token_;
    const RuleTags& tags_;
};

}  // namespace twitter
