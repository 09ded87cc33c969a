// SPDX-License-Identifier: Apache-2.0
#include "twitter/connection/stream_answer.h"

#include "twitter/answers/answer.h"
#include "twitter/answers/service_error.h"
#include "twitter/answers/spent_usage.h"

namespace twitter {
namespace {

bool looksLikeJson(const ConnectionOutcome& outcome) {
    const std::size_t first = outcome.errorBody.find_first_not_of(" \t\r\n");
    return outcome.contentType.find("json") != std::string::npos ||
           (first != std::string::npos &&
            (outcome.errorBody[first] == '{' || outcome.errorBody[first] == '['));
}

// True when the answer is {"errors":[...]} with an item whose code is 453.
bool holdsCode453(const Answer& answer) {
    const nlohmann::json& errors = answer.member("errors");
    if (!errors.is_array())
        return false;
    for (const auto& e : errors) {
        if (!e.is_object())
            continue;
        const auto code = e.find("code");
        if (code != e.end() && code->is_number_integer() && code->get<long long>() == 453)
            return true;
    }
    return false;
}

}  // namespace

StreamAnswer readStreamAnswer(const ConnectionOutcome& outcome, std::string_view endpoint) {
    StreamAnswer read;
    if (outcome.status == 0 || outcome.status == 200)
        return read;
    const Answer answer = readAnswer(outcome.errorBody);
    read.refusesV11 = outcome.status == 410 ||
                      (outcome.status == 403 && (!looksLikeJson(outcome) || holdsCode453(answer)));
    if (spentUsage(outcome.status, answer.problems))
        read.spentUsage = problemError(endpoint, outcome.status, answer, {}).what();
    return read;
}

}  // namespace twitter
