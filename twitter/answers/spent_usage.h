// SPDX-License-Identifier: Apache-2.0
#pragma once

// The answers that say the app's paid usage is spent: the monthly cap on reads reached, or the
// prepaid credits used up. Unlike a rate limit, waiting minutes cannot help; only the app's
// owner can, in the developer console.

#include <string>
#include <string_view>
#include <vector>

#include "twitter/answers/problem.h"

namespace twitter {

// True for
// - 402 Payment Required, whatever its body (spent credits);
// - a problem whose type's path ends in /usage-capped, or titled UsageCapExceeded (any status:
//   the service sends it with 429);
// - a problem titled CreditsDepleted or whose type ends in /credits-depleted (any status).
bool spentUsage(long status, const std::vector<Problem>& problems);

// What a person is told beside the service's own words when usage is spent.
inline constexpr std::string_view kSpentUsageAdvice =
    "the app's API usage is spent, and waiting will not help: see its usage and credits in the "
    "developer console";

}  // namespace twitter
