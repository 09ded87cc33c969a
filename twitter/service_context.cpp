// SPDX-License-Identifier: Apache-2.0
#include "twitter/service_context.h"

#include "twitter/http/bearer_token.h"
#include "twitter/v2_stream/rule_tags.h"
#include "twitter/v2_stream/shared_stream.h"

namespace twitter {
namespace {

// The lock seed of the program's own context: every Pelloran process of this machine meets
// under it.
constexpr const char* kProcessLockSeed = "pelloran";

}  // namespace

ServiceContext::ServiceContext() : ServiceContext("context-" + RuleTags::randomPart()) {}

ServiceContext::ServiceContext(std::string lockSeed)
    : ServiceContext(std::move(lockSeed), RuleTags::thisMachine()) {}

ServiceContext::ServiceContext(std::string lockSeed, const std::string& machine)
    : bearerToken_(std::make_shared<BearerToken>())
    , ruleTags_(std::make_shared<const RuleTags>(machine))
    , lockSeed_(std::move(lockSeed))
    , sharedStream_(std::make_unique<SharedStream>(bearerToken_, ruleTags_, lockSeed_)) {}

ServiceContext::~ServiceContext() = default;

const std::shared_ptr<ServiceContext>& ServiceContext::process() {
    static const auto* const context =
        new std::shared_ptr<ServiceContext>(std::make_shared<ServiceContext>(kProcessLockSeed));
    return *context;
}

ServiceContext& contextOf(const std::shared_ptr<ServiceContext>& context) {
    return context ? *context : *ServiceContext::process();
}

}  // namespace twitter
