// SPDX-License-Identifier: Apache-2.0
#include "twitter/api_families.h"

#include "textio/console.h"

namespace twitter {

bool ApiFamilies::usesV2(ApiFamily family) const {
    return of(family).v2.load(std::memory_order_acquire);
}

bool ApiFamilies::switchToV2(ApiFamily family) {
    return !of(family).v2.exchange(true, std::memory_order_acq_rel);
}

void ApiFamilies::switchToV2(ApiFamily family, const std::string& reason) {
    if (switchToV2(family))
        textio::consoleErrorLine(switchLine(family, reason));
}

void ApiFamilies::servedV11(ApiFamily family) {
    of(family).v11Served.store(true, std::memory_order_release);
}

bool ApiFamilies::knownToServeV11(ApiFamily family) const {
    return !usesV2(family) && of(family).v11Served.load(std::memory_order_acquire);
}

std::string switchLine(ApiFamily family, const std::string& reason) {
    return std::string("twitter: the service refused the v1.1 ") +
           (family == ApiFamily::Stream ? "filtered stream" : "REST endpoints") + " (" + reason +
           "); using API v2 from now on";
}

}  // namespace twitter
