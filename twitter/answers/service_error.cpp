// SPDX-License-Identifier: Apache-2.0
#include "twitter/answers/service_error.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "twitter/answers/spent_usage.h"
#include "twitter/answers/v2_refusal.h"

namespace twitter {
namespace {

// A plain-text body worth quoting: short, one line, printable ASCII (not an HTML page).
bool quotable(std::string_view body) {
    return !body.empty() && body.size() <= 120 && body.front() != '<' &&
           std::all_of(body.begin(), body.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

ApiError httpError(std::string_view endpoint, long status, const Answer& answer) {
    const std::string_view body = answer.body;
    const int code = answer.serviceCode;
    const std::string& message = answer.serviceMessage;
    std::string what = "HTTP " + std::to_string(status) + " from " + std::string(endpoint);
    if (!message.empty()) {
        what += ": " + message;
        if (code != 0)
            what += " (code " + std::to_string(code) + ")";
    } else if (code != 0) {
        what += ": code " + std::to_string(code);
    } else if (quotable(body) && body.front() != '{' && body.front() != '[') {
        what += ": " + std::string(body);
    } else if (status == 402) {
        what += ": Payment Required";
    }
    const bool spent = status == 402;
    if (spent)
        what += "; " + std::string(kSpentUsageAdvice);
    return ApiError(ApiError::Kind::Http, std::move(what), status, code, message, spent);
}

ApiError problemError(std::string_view endpoint, long status, const Answer& answer,
                      std::string_view rateLimitReset) {
    const std::vector<Problem>& problems = answer.problems;
    if (problems.empty() && status != 200)
        return httpError(endpoint, status, answer);
    std::string what = "HTTP " + std::to_string(status) + " from " + std::string(endpoint);
    std::string message = refusalText(problems);
    if (message.empty())
        message = "no data in the answer";
    what += ": " + message;
    // The rate limit's reset time says nothing of when a spent cap or credits come back.
    if (spentUsage(status, problems)) {
        what += "; " + std::string(kSpentUsageAdvice);
        return ApiError(ApiError::Kind::Http, std::move(what), status, 0, message, true);
    }
    if (status == 429 && !rateLimitReset.empty()) {
        char when[64] = "";
        const std::time_t reset = std::strtoll(std::string(rateLimitReset).c_str(), nullptr, 10);
        std::tm utc{};
        if (reset > 0 && gmtime_r(&reset, &utc) != nullptr &&
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc) > 0)
            what += std::string("; the limit resets at ") + when;
    }
    return ApiError(ApiError::Kind::Http, std::move(what), status, 0, message);
}

ApiError transportError(std::string_view endpoint, std::string_view detail, bool connectionLost) {
    return ApiError(ApiError::Kind::Transport,
                    "no answer from " + std::string(endpoint) + ": " + std::string(detail), 0, 0,
                    {}, false, connectionLost);
}

ApiError parseError(std::string_view endpoint, std::string_view detail) {
    return ApiError(ApiError::Kind::Parse,
                    "unexpected answer from " + std::string(endpoint) + ": " + std::string(detail));
}

}  // namespace twitter
