// SPDX-License-Identifier: Apache-2.0
#pragma once

// What one process knows of the service beyond a single request, a part for each concern: which
// API each family of requests speaks (api_families.h), the app's bearer token for v2, the tags of
// this process's v2 rules, the seed under which its streams meet other Pelloran processes, and the
// one v2 stream connection that every stream of the app shares. The context owns them; the shared
// stream is handed the token, the tags and the seed it works with and knows nothing of the
// context. The program uses one for the whole process; tests make their own.

#include <memory>
#include <string>

#include "twitter/api_families.h"

namespace twitter {

class BearerToken;
class RuleTags;
class SharedStream;

class ServiceContext {
  public:
    // A context of its own: its lock seed is random, so that it meets no other context's lock.
    ServiceContext();
    // A context whose streams share the per-app-key lock (v2_stream/app_key_lock.h) with every
    // other one under `lockSeed`, in this process or another, and whose rule tags name `machine`
    // (this machine when not given): the process's uses a fixed seed and this machine; tests play a
    // second instance with the seed of the first, or another machine.
    explicit ServiceContext(std::string lockSeed);
    ServiceContext(std::string lockSeed, const std::string& machine);
    ~ServiceContext();
    ServiceContext(const ServiceContext&) = delete;
    ServiceContext& operator=(const ServiceContext&) = delete;

    // The process's own; never destroyed (stream threads may use it while the process ends).
    static const std::shared_ptr<ServiceContext>& process();

    ApiFamilies& apis() { return apis_; }
    const ApiFamilies& apis() const { return apis_; }
    BearerToken& bearerToken() { return *bearerToken_; }
    const RuleTags& ruleTags() const { return *ruleTags_; }
    const std::string& lockSeed() const { return lockSeed_; }
    // The app's one v2 stream connection.
    SharedStream& sharedStream() { return *sharedStream_; }

  private:
    ApiFamilies apis_;
    std::shared_ptr<BearerToken> bearerToken_;
    std::shared_ptr<const RuleTags> ruleTags_;
    std::string lockSeed_;
    std::unique_ptr<SharedStream> sharedStream_;  // last: its thread ends before the rest goes
};

// The context that options name, or the process's when they name none.
ServiceContext& contextOf(const std::shared_ptr<ServiceContext>& context);

}  // namespace twitter
