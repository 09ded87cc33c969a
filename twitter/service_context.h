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

    // A context of its own: its lock seed is random, so that it meets no other context's lock.
    ServiceContext();
    // A context whose streams share the per-app-key lock (app_key_lock.h) with every other one
    // under `lockSeed`, in this process or another, and whose rule tags name `machine`: the
    // process's uses a fixed seed and this machine; tests play a second instance with the seed
    // of the first, or another machine.
    explicit ServiceContext(std::string lockSeed, std::string machine = thisMachine());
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

    // What this process's rule tags begin with: "pelloran:<machine>:<random>" (each rule then
    // adds ":<n>"). Rules tagged with this machine's part and another random part were left by
    // an earlier process of this machine once no process here holds the app key's lock; rules of
    // other machines are theirs to delete.
    const std::string& ruleTag() const { return ruleTag_; }
    // "pelloran:<machine>": what the rule tags of every process of this machine begin with.
    std::string machineTag() const { return "pelloran:" + machine_; }
    const std::string& lockSeed() const { return lockSeed_; }

    // This machine's part of the rule tags: the first 8 hex digits of a SHA-256 of
    // /etc/machine-id (of the host name when there is none), so that the id itself is not shown.
    static std::string thisMachine();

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
    std::string lockSeed_;
    std::string machine_;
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
