// SPDX-License-Identifier: Apache-2.0
#pragma once

// A local fake of the service for tests and benchmarks: real HTTP (or HTTPS) on 127.0.0.1 and a
// free port, started by the constructor and stopped by the destructor. It checks the OAuth 1.0a
// signature of every request and answers like the service: the filtered stream (scripted per
// connection, with faults), users/show and a paged user_timeline; and API v2: the bearer token,
// the filtered stream with its rules (bearer only, one connection at a time), the user lookup by
// username and a user's posts (OAuth 1.0a), with the v2 faults, and the project's usage (bearer).
// In refusing mode v1.1 answers as today's service does.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/answers/v2_rules.h"
#include "tests/support/fake_tweets.h"
#include "tests/support/fake_v2_json.h"
#include "twitter/auth.h"

namespace httplib {
class Server;
}

namespace fake {

// The credentials the fake accepts by default.
twitter::Auth fakeAuth();

// One thing a stream connection does, in order.
struct StreamStep {
    enum class Kind {
        Message,     // text + CRLF in one write
        KeepAlive,   // a blank line (CRLF)
        Drip,        // text + CRLF in pieces of `chunk` bytes with `pause` between them
        Partial,     // the first `chunk` bytes of text, then the connection is cut (no line end)
        Pause,       // nothing at all for `pause` (ends early when the fake stops)
        Flood,       // text + CRLF `count` times, batched, as fast as the client reads
        AwaitRules,  // nothing until the fake has `count` rules (at most 10 s)
        AwaitFewerRules,  // nothing until the fake has at most `count` rules (at most 10 s)
    };
    Kind kind = Kind::Message;
    std::string text;
    std::size_t chunk = 0;
    std::size_t count = 0;
    std::chrono::milliseconds pause{0};
    // Message and Flood over v2: a post rendered when the step plays, matching the rules whose
    // value is one of matchValues (every rule when empty).
    bool isPost = false;
    Tweet post;
    std::vector<std::string> matchValues;
    // Flood over v2: each post its own id and author, counting up from the tweet's ids, as a
    // burst of new posts from many accounts is.
    bool distinctIds = false;

    static StreamStep message(std::string text);
    static StreamStep v2Post(Tweet tweet, std::vector<std::string> matchValues = {});
    static StreamStep v2Flood(Tweet tweet, std::size_t count, bool distinctIds = false);
    static StreamStep awaitRules(std::size_t count);
    static StreamStep awaitRulesAtMost(std::size_t count);
    static StreamStep keepAlive();
    static StreamStep drip(std::string text, std::size_t chunk, std::chrono::milliseconds pause);
    static StreamStep partial(std::string text, std::size_t bytes);
    static StreamStep stall(std::chrono::milliseconds pause);
    static StreamStep flood(std::string text, std::size_t count);
};

// What one stream connection gets.
struct StreamPlan {
    enum class End {
        Hold,   // stay open, a keep-alive every keepAliveEvery, until the client leaves or the
                // fake stops
        Close,  // end the response cleanly (last chunk) and close the connection
        Stall,  // stay open sending nothing at all until the fake stops
    };
    int status = 200;  // other than 200: the service's answer for that status, then close
                       // (v2: 429 is TooManyConnections, 409 the no-rules problem)
    SpentUsage spent = SpentUsage::None;  // v2: the answer that the app's usage is spent
    std::vector<StreamStep> steps;
    End end = End::Hold;
    std::chrono::milliseconds keepAliveEvery{100};

    static StreamPlan refuse(int status);
    static StreamPlan spentUsage(SpentUsage how);
};

// Keep-alive intervals as public clients see them on a quiet v2 stream: at 20 s and a little
// later (20.3 to 25 s), each multiplied by `scale` so that a test can run them in seconds.
std::vector<std::chrono::milliseconds> lateKeepAlives(double scale);

// A timeline the fake pages. Failing pages: FakeService::failRequests.
struct FakeTimeline {
    std::vector<Tweet> statuses;  // newest first; only the first 3,200 are ever served
    bool isProtected = false;     // 401 {"request":...,"error":"Not authorized."}
    bool ignoresPaging = false;   // max_id and pagination_token are not looked at
    // v2: the n-th request answers that the app's usage is spent, as `spentHow` says.
    int spentOnPage = 0;
    SpentUsage spentHow = SpentUsage::MonthlyCap;
    // v2: the last page with posts still carries a next_token, and the page it leads to is
    // empty, holding only a previous_token (as the service ends a timeline whose size is a
    // multiple of the page size).
    bool emptyLastPage = false;
};

// What the fake does instead of serving a REST request (users/show, user_timeline, and v2's user
// lookup and posts), on the n-th request for its path, once or from then on.
struct RequestFault {
    enum class Kind {
        Status,  // the service's answer for `status`, in the shape of the path's API
        Drop,    // the answer it would give, cut off half-way through its body (the headers
                 // promise all of it), and the connection closed
        Stall,   // no answer at all until the fake stops
    };
    Kind kind = Kind::Status;
    int status = 500;      // Status: 429 comes with x-rate-limit-reset 1700000900
    int onRequest = 1;     // counting every request for the path, from 1
    bool forGood = false;  // every request from the onRequest-th on; false: that one alone

    static RequestFault answer(int status, int onRequest, bool forGood = false);
    static RequestFault drop(int onRequest, bool forGood = false);
    static RequestFault stall(int onRequest, bool forGood = false);
};

// One rule of the v2 stream, as GET .../rules lists it.
using FakeRule = answers::V2Rule;

// How the fake answers GET /2/usage/tweets (bearer only).
struct FakeUsage {
    enum class Shape {
        Strings,  // the figures as strings, cap_reset_day a number (the Usage API's own pages)
        Numbers,  // every figure a number (the OpenAPI reference on docs.x.com)
        Refused,  // 403 with a client-forbidden problem, as an access level without it may answer
        Unknown,  // 200 with a body of no documented shape
    };
    Shape shape = Shape::Strings;
    std::uint64_t used = 2007;  // project_usage
    std::uint64_t cap = 2000000;
    int resetDay = 10;
    // How long the answer waits (ended early when the fake stops).
    std::chrono::milliseconds delay{0};
};

// One request the fake received (after its signature was checked, good or bad).
struct RequestRecord {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> params;  // query and form, decoded
    std::string userAgent;
    std::string authorization;  // the Authorization header as sent
    int remotePort = 0;         // distinct ports = distinct connections
    bool authorized = false;
};

class FakeService {
  public:
    struct Options {
        bool https = false;  // self-signed certificate made at run time; see caFile()
        // The names the certificate is good for; another name shows host verification at work.
        std::string certificateNames = "IP:127.0.0.1,DNS:localhost";
        twitter::Auth auth = fakeAuth();
        std::size_t threads = 32;  // long-lived streams each hold one
        // How v1.1 answers: as it used to (a track phrase over 60 bytes refused with 406, more
        // than 400 phrases with 413), or refusing as today's service does (the stream 403 with
        // an HTML page, users/show and user_timeline 403 with code 453), or the stream refusing in
        // JSON with code 453 too, or 410 Gone.
        enum class V11 { Serve, Refuse, RefuseJson, Gone };
        V11 v11 = V11::Serve;
        V2TextStyle v2Text{};
        int v2NotFoundStatus = 200;  // the status of a lookup of a user that does not exist
        // One page of the documentation says a second stream connection closes the first; by
        // default the fake follows the other and refuses it (429 TooManyConnections).
        bool v2NewConnectionClosesOld = false;
        // The intervals between keep-alives on a v2 connection that holds open, taken in turn
        // (lateKeepAlives, say); empty: the plan's keepAliveEvery.
        std::vector<std::chrono::milliseconds> v2KeepAlives{};
        // The longest rule the access level takes, in characters; a longer one is an invalid
        // rule, with several details.
        std::size_t v2RuleCharacters = 1024;
    };

    // Why the fake refuses rules added from now on.
    // Cap answers in the errors array of a 200; CapProblem as a top-level problem of a 400, as
    // public clients see it.
    enum class RuleRefusal { None, Invalid, Cap, CapProblem, ClientForbidden };

    FakeService();
    explicit FakeService(Options options);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    // "http://127.0.0.1:<port>" (or https), for StreamOptions/RestOptions::baseUrl.
    std::string baseUrl() const;
    int port() const { return port_; }
    // The certificate's PEM file in HTTPS mode (for caFile); empty otherwise.
    const std::string& caFile() const { return caFile_; }

    // Stream connection n (from 0, counting signed requests) follows plans[n]; later ones follow
    // `after`. Default: no plans, and every connection holds open with keep-alives.
    void setStreamPlans(std::vector<StreamPlan> plans, StreamPlan after = {});

    void addUser(FakeUser user);  // users/show and v2 by username, ignoring case, like the service
    void setUserSuspended(const std::string& screenName);  // v2 lookup: a suspended account
    void setTimeline(const std::string& screenName, FakeTimeline timeline);
    // Plays `fault` on the requests for `path`, the request's path exactly as sent, without its
    // query ("/1.1/statuses/user_timeline.json", "/2/users/<id>/tweets"). Where several faults
    // of a path match a request, the one set first plays.
    void failRequests(const std::string& path, RequestFault fault);

    // The v2 stream: connection n follows plans[n] as for v1.1; no rule at all gets 409 and a
    // second connection while one is open 429 TooManyConnections, whatever the plan says.
    void setV2StreamPlans(std::vector<StreamPlan> plans, StreamPlan after = {});
    void addRule(const std::string& value, const std::string& tag);  // as another client would
    // Deletes every rule whose value is `value` (every rule when empty), as another client of the
    // same app would; open connections stay.
    void deleteRulesAsAnotherClient(const std::string& value = {});
    void refuseRules(RuleRefusal why);
    // From now on every v2 stream connection, rule added, user lookup and posts page answers that
    // the app's usage is spent (None: serves again); a connection open already stays open.
    void spendUsage(SpentUsage how);
    // The token handed out so far is refused (401) from now on; the next fetch gets a new one.
    void revokeBearerToken();
    // From now on GET /2/usage/tweets answers as `usage` says; by default in strings, with the
    // defaults of FakeUsage.
    void setUsage(FakeUsage usage);

    // What the fake saw. All are safe to call while requests run.
    std::size_t v2StreamConnections() const;  // bearer GET /2/tweets/search/stream requests
    std::size_t activeV2Streams() const;
    std::size_t tokenRequests() const;  // POST /oauth2/token with the right Basic credentials
    std::size_t usageRequests() const;  // GET /2/usage/tweets, with a good token or not
    std::size_t usageAnswers() const;   // of which answered (not still waiting out a delay)
    std::vector<FakeRule> rules() const;
    std::vector<std::string> deletedRules() const;  // ids, in the order they were deleted
    std::size_t streamConnections() const;          // signed filter.json requests
    std::size_t activeStreams() const;              // stream responses still being written
    std::vector<std::string> trackPhrases() const;  // track of each signed filter.json request
    std::size_t authFailures() const;
    std::vector<RequestRecord> requests() const;
    // Distinct connections that carried requests for `path`.
    std::size_t connectionsFor(const std::string& path) const;

    // Waits (bounded) until cond() holds, re-checking whenever the fake records something.
    bool waitFor(const std::function<bool()>& cond,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    std::string caFile_;
};

}  // namespace fake
