// SPDX-License-Identifier: Apache-2.0
#pragma once

// The project's usage of posts in its billing cycle, from the Usage API: GET /2/usage/tweets
// with the app's bearer token (50 requests per 15 minutes per app). Its reads are not posts and
// cost nothing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "twitter/auth.h"
#include "twitter/service_options.h"

namespace twitter {

class ServiceContext;

inline constexpr std::string_view kUsageEndpoint = "usage/tweets";

struct ProjectUsage {
    std::optional<std::uint64_t> used;  // project_usage: posts the project read this cycle
    std::optional<std::uint64_t> cap;   // project_cap: posts it may read in a cycle
    // cap_reset_day: documented as "the number of days left" for the cap to reset by one page
    // and read as the day of the month it resets by public clients; its reader must say both.
    std::optional<int> resetDay;

    friend bool operator==(const ProjectUsage&, const ProjectUsage&) = default;
};

// Asks the service, on the calling thread, over a session of its own that gives up after
// `timeout`; `cancelled` ends it sooner (within about a second). The bearer token is the
// context's, fetched first when it has none. Throws ApiError: Transport for no answer in time,
// Http for a refusal (worded as v2's refusals are), Parse for an answer without the figures
// (answers/usage_answer.h).
ProjectUsage fetchProjectUsage(ServiceContext& context, const Auth& auth,
                               const ServiceOptions& options, std::chrono::milliseconds timeout,
                               const std::function<bool()>& cancelled);

}  // namespace twitter
