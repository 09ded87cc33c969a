// SPDX-License-Identifier: Apache-2.0
#pragma once

// An API v2 refusal read for a person: what the service says, and what it asks for. Beside each
// problem's "title: detail" it keeps what the reader needs to act on: the rule that was refused
// (invalid or duplicate rules), and for an access refusal (client-forbidden) its reason, the
// access level it requires and where to register for it. problemError (service_error.h) words
// its failures with this.

#include <string>
#include <vector>

#include "twitter/answers/problem.h"

namespace twitter {

// One problem, e.g.
//   Client Forbidden: When authenticating ... (reason: client-not-enrolled; required
//   enrollment: Appropriate Level of API Access; register at https://...)
//   Invalid Rule: first detail; second detail (rule: #a b)
std::string refusalText(const Problem& problem);

// Each problem's refusalText, in order, joined by "; "; empty when there are none.
std::string refusalText(const std::vector<Problem>& problems);

}  // namespace twitter
