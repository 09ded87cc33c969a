// SPDX-License-Identifier: Apache-2.0
#include "twitter/service_error.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "twitter/problem.h"
#include "twitter/spent_usage.h"
#include "twitter/v2_refusal.h"

namespace twitter {
namespace {

struct ServiceDetail {
    int code = 0;
    std::string message;
};

ServiceDetail serviceDetail(std::string_view body) {
    ServiceDetail d;
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object())
        return d;
    if (const auto errors = json.find("errors"); errors != json.end() && errors->is_array() &&
                                                 !errors->empty() && (*errors)[0].is_object()) {
        const auto& first = (*errors)[0];
        if (const auto c = first.find("code"); c != first.end() && c->is_number_integer())
            d.code = c->get<int>();
        if (const auto m = first.find("message"); m != first.end() && m->is_string())
            d.message = m->get<std::string>();
    } else if (const auto e = json.find("error"); e != json.end() && e->is_string()) {
        d.message = e->get<std::string>();
    }
    return d;
}

// A plain-text body worth quoting: short, one line, printable ASCII (not an HTML page).
bool quotable(std::string_view body) {
    return !body.empty() && body.size() <= 120 && body.front() != '<' &&
           std::all_of(body.begin(), body.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

ApiError httpError(std::string_view endpoint, long status, std::string_view body) {
    const ServiceDetail d = serviceDetail(body);
    std::string what = "HTTP " + std::to_string(status) + " from " + std::string(endpoint);
    if (!d.message.empty()) {
        what += ": " + d.message;
        if (d.code != 0)
            what += " (code " + std::to_string(d.code) + ")";
    } else if (d.code != 0) {
        what += ": code " + std::to_string(d.code);
    } else if (quotable(body) && body.front() != '{' && body.front() != '[') {
        what += ": " + std::string(body);
    } else if (status == 402) {
        what += ": Payment Required";
    }
    const bool spent = status == 402;
    if (spent)
        what += "; " + std::string(kSpentUsageAdvice);
    return ApiError(ApiError::Kind::Http, std::move(what), status, d.code, d.message, spent);
}

ApiError problemError(std::string_view endpoint, long status, std::string_view body,
                      std::string_view rateLimitReset) {
    const std::vector<Problem> problems = problemsOf(body);
    if (problems.empty() && status != 200)
        return httpError(endpoint, status, body);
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
