// SPDX-License-Identifier: Apache-2.0
#pragma once

// The REST operations the program needs: user lookup and the paged user timeline.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "twitter/auth.h"
#include "twitter/read_tally.h"
#include "twitter/service_options.h"

namespace twitter {

struct User {
    std::string screen_name;
    std::int64_t followers_count = 0;
};

struct RestOptions : ServiceOptions {
    std::string baseUrl = "https://api.twitter.com";
    // One try's limit; a request that fails for want of an answer may be tried 1 + kMoreTries
    // times (http/request_retry.h), the waits between them besides.
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);
    // Sleeps between the tries of a failed request, on the calling thread; tests inject one that
    // records the waits and returns at once. Empty: a plain sleep (the export holds the GUI
    // thread throughout, these waits too).
    std::function<void(std::chrono::milliseconds)> retrySleep;
};

class RestClient;

// Walks a user's timeline page by page over the client's one connection, up to the service's cap
// of 3,200 statuses: GET /1.1/statuses/user_timeline.json (count=200, max_id = lowest id_str seen
// minus one) until an empty page, or, once v1.1 is refused, GET /2/users/<id>/tweets
// (max_results=100, pagination_token) until no next_token. A page that does not move below the
// lowest id seen so far ends the walk with an ApiError (Parse). A page that fails in a way that
// asking again may mend is asked again, the same request newly signed (http/request_retry.h).
class TimelineCursor {
  public:
    TimelineCursor(TimelineCursor&&) noexcept;
    TimelineCursor& operator=(TimelineCursor&&) noexcept;
    ~TimelineCursor();

    // The next status's raw JSON object text, exactly as the service sent it, or nothing once the
    // timeline is exhausted. Fetches the next page when needed; throws ApiError when that fails.
    // One status that does not parse (a lone surrogate escape in its text, say) is still
    // delivered raw; parsing it is the caller's business.
    std::optional<std::string> next();

  private:
    friend class RestClient;
    struct State;
    explicit TimelineCursor(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

class RestClient {
  public:
    explicit RestClient(const Auth& auth, RestOptions options = {});
    ~RestClient();
    RestClient(const RestClient&) = delete;
    RestClient& operator=(const RestClient&) = delete;

    // GET /1.1/users/show.json?screen_name=<name exactly as given>. Throws ApiError. When the
    // service refuses v1.1 (code 453, or 410), this and every later request of the process goes
    // to API v2 instead: GET /2/users/by/username/<name>?user.fields=public_metrics, with one
    // leading @ dropped from the name (a v2 username holds none). An answer that says the app's
    // usage is spent throws an ApiError marked usageSpent, here and in the walk. Asked again as
    // http/request_retry.h says, saying so on standard error before each wait.
    User getUser(std::string_view screenName);

    // The timeline of screen_name, walked lazily; the cursor must not outlive the client.
    TimelineCursor userTimeline(std::string_view screenName);

    // What this client has read over API v2, as the service charges it: the accounts its lookups
    // found and the posts of its walks' pages. Nothing over v1.1.
    ReadCounts v2Reads() const;

    struct Impl;  // also what a TimelineCursor walks with

  private:
    std::unique_ptr<Impl> impl_;
};

// The "text" member of a status object, decoded. Throws when the object does not parse or the
// text is not valid Unicode (a lone surrogate).
std::string statusText(std::string_view rawStatus);

}  // namespace twitter
