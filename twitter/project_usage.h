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

struct Answer;

// The data of a 200 answer (answer.h). Each figure may be a JSON number or a string of digits (the
// documentation shows both); a figure of another form is left out, the reset day also when it
// is no day of a month (1 to 31) and no count of days left (0 to 31). Throws ApiError (Parse)
// when the answer has no data object, or one with neither project_usage nor project_cap readable.
ProjectUsage readProjectUsage(const Answer& answer);

// Asks the service, on the calling thread, over a session of its own that gives up after
// `timeout`; `cancelled` ends it sooner (within about a second). The bearer token is the
// context's, fetched first when it has none. Throws ApiError: Transport for no answer in time,
// Http for a refusal (worded as problemError words v2's), Parse as readProjectUsage.
ProjectUsage fetchProjectUsage(ServiceContext& context, const Auth& auth,
                               const ServiceOptions& options, std::chrono::milliseconds timeout,
                               const std::function<bool()>& cancelled);

}  // namespace twitter
