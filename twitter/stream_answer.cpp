// SPDX-License-Identifier: Apache-2.0
#include "twitter/stream_answer.h"

#include <nlohmann/json.hpp>

#include "twitter/service_error.h"
#include "twitter/spent_usage.h"

namespace twitter {
namespace {

bool looksLikeJson(const ConnectionOutcome& outcome) {
    const std::size_t first = outcome.errorBody.find_first_not_of(" \t\r\n");
    return outcome.contentType.find("json") != std::string::npos ||
           (first != std::string::npos &&
            (outcome.errorBody[first] == '{' || outcome.errorBody[first] == '['));
}

// True when the body is {"errors":[...]} with an item whose code is 453.
bool holdsCode453(const std::string& body) {
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object())
        return false;
    const auto errors = json.find("errors");
    if (errors == json.end() || !errors->is_array())
        return false;
    for (const auto& e : *errors) {
        if (!e.is_object())
            continue;
        const auto code = e.find("code");
        if (code != e.end() && code->is_number_integer() && code->get<long long>() == 453)
            return true;
    }
    return false;
}

}  // namespace

bool refusesV11(const ConnectionOutcome& outcome) {
    if (outcome.status == 410)
        return true;
    if (outcome.status != 403)
        return false;
    return !looksLikeJson(outcome) || holdsCode453(outcome.errorBody);
}

std::optional<std::string> spentUsageReport(const ConnectionOutcome& outcome,
                                            std::string_view endpoint) {
    if (outcome.status == 0 || outcome.status == 200 ||
        !spentUsage(outcome.status, outcome.errorBody))
        return std::nullopt;
    return problemError(endpoint, outcome.status, outcome.errorBody, {}).what();
}

}  // namespace twitter
