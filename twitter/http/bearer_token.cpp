// SPDX-License-Identifier: Apache-2.0
#include "twitter/http/bearer_token.h"

#include "twitter/answers/answer.h"
#include "twitter/answers/service_error.h"
#include "twitter/http/http_session.h"
#include "twitter/oauth.h"

namespace twitter {

std::string BearerToken::get(const Auth& auth, const ServiceOptions& options,
                             const std::function<bool()>& cancelled, const std::string& refused) {
    std::lock_guard lock(mutex_);
    if (!token_.empty() && key_ == auth.consumerKey() && token_ != refused)
        return token_;
    HttpSession session(options, std::chrono::seconds(30), cancelled);
    HttpRequest request;
    request.method = "POST";
    request.url = options.v2BaseUrl + "/oauth2/token";
    request.authorization = "Basic " + base64Encode(percentEncode(auth.consumerKey()) + ":" +
                                                    percentEncode(auth.consumerSecret()));
    request.contentType = "application/x-www-form-urlencoded;charset=UTF-8";
    request.body = "grant_type=client_credentials";
    ++fetches_;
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
    key_ = auth.consumerKey();
    return token_;
}

}  // namespace twitter
