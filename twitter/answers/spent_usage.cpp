// SPDX-License-Identifier: Apache-2.0
#include "twitter/answers/spent_usage.h"

namespace twitter {

bool spentUsage(long status, const std::vector<Problem>& problems) {
    if (status == 402)
        return true;
    for (const Problem& p : problems) {
        if (p.is("usage-capped") || p.title == "UsageCapExceeded" || p.is("credits-depleted") ||
            p.title == "CreditsDepleted")
            return true;
    }
    return false;
}

}  // namespace twitter
