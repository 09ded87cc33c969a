// SPDX-License-Identifier: Apache-2.0
#include "twitter/project_usage.h"

#include <string>

#include "twitter/answers/answer.h"
#include "twitter/answers/service_error.h"
#include "twitter/answers/usage_answer.h"
#include "twitter/http/bearer_token.h"
#include "twitter/http/http_session.h"
#include "twitter/service_context.h"

namespace twitter {

ProjectUsage fetchProjectUsage(ServiceContext& context, const Auth& auth,
                               const ServiceOptions& options, std::chrono::milliseconds timeout,
                               const std::function<bool()>& cancelled) {
    const std::string token = context.bearerToken().get(auth, options, cancelled);
    HttpSession session(options, timeout, cancelled);
    HttpRequest request;
    request.url = options.v2BaseUrl + "/2/usage/tweets";
    request.authorization = "Bearer " + token;
    const HttpAnswer http = session.send(request, kUsageEndpoint);
    const Answer answer = readAnswer(http.body);
    // A 200 may carry problems beside its data; one with problems alone is a refusal.
    if (http.status != 200 || (!answer.hasData() && !answer.problems.empty()))
        throw problemError(kUsageEndpoint, http.status, answer, http.rateLimitReset);
    return readProjectUsage(answer);
}

}  // namespace twitter
