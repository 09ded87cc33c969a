// SPDX-License-Identifier: Apache-2.0
#pragma once

// The answer of the Usage API (GET /2/usage/tweets) read for the project's figures.

#include "twitter/answers/answer.h"
#include "twitter/project_usage.h"

namespace twitter {

// The data of a 200 answer. Each figure may be a JSON number or a string of digits (the
// documentation shows both); a figure of another form is left out, the reset day also when it
// is no day of a month (1 to 31) and no count of days left (0 to 31). Throws ApiError (Parse)
// when the answer has no data object, or one with neither project_usage nor project_cap readable.
ProjectUsage readProjectUsage(const Answer& answer);

}  // namespace twitter
