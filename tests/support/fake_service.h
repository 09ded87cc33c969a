#pragma once

// A local fake of the service for tests and benchmarks: real HTTP (or HTTPS) on 127.0.0.1 and a
// free port, started by the constructor and stopped by the destructor. It checks the OAuth 1.0a
// signature of every request and answers like the service: the filtered stream (scripted per
// connection, with faults), users/show and a paged user_timeline.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_tweets.h"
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
        Message,    // text + CRLF in one write
        KeepAlive,  // a blank line (CRLF)
        Drip,       // text + CRLF in pieces of `chunk` bytes with `pause` between them
        Partial,    // the first `chunk` bytes of text, then the connection is cut (no line end)
        Pause,      // nothing at all for `pause` (ends early when the fake stops)
        Flood,      // text + CRLF `count` times, batched, as fast as the client reads
    };
    Kind kind = Kind::Message;
    std::string text;
    std::size_t chunk = 0;
    std::size_t count = 0;
    std::chrono::milliseconds pause{0};

    static StreamStep message(std::string text);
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
    std::vector<StreamStep> steps;
    End end = End::Hold;
    std::chrono::milliseconds keepAliveEvery{100};

    static StreamPlan refuse(int status);
};

// A timeline the fake pages.
struct FakeTimeline {
    std::vector<Tweet> statuses;  // newest first; only the first 3,200 are ever served
    bool isProtected = false;     // 401 {"request":...,"error":"Not authorized."}
    int failOnPage = 0;           // the n-th request (from 1) for it answers 500; 0: never
    int stallOnPage = 0;          // the n-th request gets no answer until the fake stops
};

// One request the fake received (after its signature was checked, good or bad).
struct RequestRecord {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> params;  // query and form, decoded
    std::string userAgent;
    int remotePort = 0;  // distinct ports = distinct connections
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
    };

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

    void addUser(FakeUser user);  // users/show; looked up ignoring case, like the service
    void setTimeline(const std::string& screenName, FakeTimeline timeline);

    // What the fake saw. All are safe to call while requests run.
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
