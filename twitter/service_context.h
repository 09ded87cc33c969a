// SPDX-License-Identifier: Apache-2.0
#pragma once

// What one process knows of the service beyond a single request: whether each family of
// requests (the stream, the REST calls) still speaks v1.1 or has switched to API v2, the app's
// bearer token for v2, and the one v2 stream connection that every stream of the app shares.
// The program uses one for the whole process; tests make their own.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "twitter/auth.h"
#include "twitter/transfer.h"

namespace twitter {

class SharedStream;

class ServiceContext {
  public:
    enum class Family { Stream, Rest };

    ServiceContext();
    ~ServiceContext();
    ServiceContext(const ServiceContext&) = delete;
    ServiceContext& operator=(const ServiceContext&) = delete;

    // The process's own; never destroyed (stream threads may use it while the process ends).
    static const std::shared_ptr<ServiceContext>& process();

    bool usesV2(Family family) const;
    // From now on `family` speaks v2; true for the call that made the switch.
    bool switchToV2(Family family);
    // The same, and the first call for a family writes switchLine on standard error.
    void switchToV2(Family family, const std::string& reason);

    // The service took a v1.1 connection of `family` in this process, so v1.1's own limits are
    // known to apply to it; until then the process cannot tell which API will serve it.
    void servedV11(Family family);
    bool knownToServeV11(Family family) const;

    // The app-only bearer token for the consumer key and secret of `auth`: fetched once
    // (POST /oauth2/token) and kept. Pass the token a request was refused with (HTTP 401) as
    // `refused` to have it fetched again, once: callers that see the same token refused again
    // give up. Throws ApiError when the service does not hand one out. `cancelled` ends a fetch
    // that is under way.
    std::string bearerToken(const Auth& auth, const std::string& v2BaseUrl,
                            const ServiceOptions& transfer, const std::function<bool()>& cancelled,
                            const std::string& refused = {});

    // How many times a token was fetched (tests).
    int tokenFetches() const { return tokenFetches_.load(); }

    // What this process's rule tags begin with: "pelloran:<random>" (each rule then adds ":<n>");
    // rules tagged "pelloran:..." with another random part were left by an earlier process.
    const std::string& ruleTag() const { return ruleTag_; }

    // The app's one v2 stream connection.
    SharedStream& sharedStream();

  private:
    std::atomic<bool> streamV2_{false};
    std::atomic<bool> restV2_{false};
    std::atomic<bool> streamV11Served_{false};
    std::atomic<bool> restV11Served_{false};
    std::mutex tokenMutex_;
    std::string tokenKey_;  // the consumer key the token is for
    std::string token_;
    std::atomic<int> tokenFetches_{0};
    std::string ruleTag_;
    std::unique_ptr<SharedStream> sharedStream_;
};

// The line that says why `family` moved to v2 (`reason`: what the service answered, never a
// credential).
std::string switchLine(ServiceContext::Family family, const std::string& reason);

// The context that options name, or the process's when they name none.
ServiceContext& contextOf(const std::shared_ptr<ServiceContext>& context);

// The v2 problem types that the service puts in "type", matched on their path's last part.
constexpr const char* kRulesEndpoint = "tweets/search/stream/rules";
constexpr const char* kTokenEndpoint = "oauth2/token";

}  // namespace twitter
