// SPDX-License-Identifier: Apache-2.0
#include "twitter/service_context.h"

#include <openssl/rand.h>
#include <unistd.h>

#include <fstream>

#include "textio/console.h"
#include "textio/hex.h"
#include "twitter/answer.h"
#include "twitter/app_key_lock.h"
#include "twitter/http_session.h"
#include "twitter/oauth.h"
#include "twitter/service_error.h"
#include "twitter/shared_stream.h"

namespace twitter {
namespace {

std::string randomHex() {
    unsigned char bytes[6] = {};
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes for the rule tag");
    return textio::lowerHex(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// The lock seed of the program's own context: every Pelloran process of this machine meets
// under it.
constexpr const char* kProcessLockSeed = "pelloran";

}  // namespace

std::string ServiceContext::thisMachine() {
    std::string id;
    if (std::ifstream file("/etc/machine-id"); file)
        std::getline(file, id);
    if (id.empty()) {
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) == 0)
            id = host;
    }
    return sha256Hex(id).substr(0, 8);
}

ServiceContext::ServiceContext() : ServiceContext("context-" + randomHex()) {}

ServiceContext::ServiceContext(std::string lockSeed, std::string machine)
    : lockSeed_(std::move(lockSeed))
    , machine_(std::move(machine))
    , ruleTag_("pelloran:" + machine_ + ":" + randomHex())
    , sharedStream_(std::make_unique<SharedStream>(*this)) {}

ServiceContext::~ServiceContext() = default;

const std::shared_ptr<ServiceContext>& ServiceContext::process() {
    static const auto* const context =
        new std::shared_ptr<ServiceContext>(std::make_shared<ServiceContext>(kProcessLockSeed));
    return *context;
}

ServiceContext& contextOf(const std::shared_ptr<ServiceContext>& context) {
    return context ? *context : *ServiceContext::process();
}

bool ServiceContext::usesV2(Family family) const {
    return (family == Family::Stream ? streamV2_ : restV2_).load(std::memory_order_acquire);
}

bool ServiceContext::switchToV2(Family family) {
    std::atomic<bool>& flag = family == Family::Stream ? streamV2_ : restV2_;
    return !flag.exchange(true, std::memory_order_acq_rel);
}

void ServiceContext::servedV11(Family family) {
    (family == Family::Stream ? streamV11Served_ : restV11Served_)
        .store(true, std::memory_order_release);
}

bool ServiceContext::knownToServeV11(Family family) const {
    return !usesV2(family) && (family == Family::Stream ? streamV11Served_ : restV11Served_)
                                  .load(std::memory_order_acquire);
}

void ServiceContext::switchToV2(Family family, const std::string& reason) {
    if (switchToV2(family))
        textio::consoleErrorLine(switchLine(family, reason));
}

std::string switchLine(ServiceContext::Family family, const std::string& reason) {
    return std::string("twitter: the service refused the v1.1 ") +
           (family == ServiceContext::Family::Stream ? "filtered stream" : "REST endpoints") +
           " (" + reason + "); using API v2 from now on";
}

std::string ServiceContext::bearerToken(const Auth& auth, const std::string& v2BaseUrl,
                                        const ServiceOptions& transfer,
                                        const std::function<bool()>& cancelled,
                                        const std::string& refused) {
    std::lock_guard lock(tokenMutex_);
    if (!token_.empty() && tokenKey_ == auth.consumerKey() && token_ != refused)
        return token_;
    HttpSession session(transfer, std::chrono::seconds(30), cancelled);
    HttpRequest request;
    request.method = "POST";
    request.url = v2BaseUrl + "/oauth2/token";
    request.authorization = "Basic " + base64Encode(percentEncode(auth.consumerKey()) + ":" +
                                                    percentEncode(auth.consumerSecret()));
    request.contentType = "application/x-www-form-urlencoded;charset=UTF-8";
    request.body = "grant_type=client_credentials";
    ++tokenFetches_;
    const HttpAnswer http = session.send(request, kTokenEndpoint);
    const Answer answer = readAnswer(http.body);
    if (http.status != 200)
        throw httpError(kTokenEndpoint, http.status, answer);
    const nlohmann::json& type = answer.member("token_type");
    const nlohmann::json& token = answer.member("access_token");
    if (!type.is_string() || type.get<std::string>() != "bearer" || !token.is_string() ||
        token.get<std::string>().empty())
        throw parseError(kTokenEndpoint, "no bearer token in the answer");
    // Used exactly as received: it holds %-escapes that are part of it.
    token_ = token.get<std::string>();
    tokenKey_ = auth.consumerKey();
    return token_;
}

SharedStream& ServiceContext::sharedStream() {
    return *sharedStream_;
}

}  // namespace twitter
