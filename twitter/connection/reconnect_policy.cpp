// SPDX-License-Identifier: Apache-2.0
#include "twitter/connection/reconnect_policy.h"

#include <algorithm>

namespace twitter {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds networkStep{250};
constexpr milliseconds networkCap{16'000};
constexpr milliseconds httpFirst{5'000};
constexpr milliseconds httpCap{320'000};
constexpr milliseconds rateLimitFirst{60'000};
constexpr milliseconds rateLimitCap{16 * 60'000};

// first * 2^(n-1), capped; n counts this failure too.
milliseconds doubling(milliseconds first, milliseconds cap, int n) {
    milliseconds wait = first;
    for (int i = 1; i < n && wait < cap; ++i)
        wait *= 2;
    return std::min(wait, cap);
}

}  // namespace

void ReconnectPolicy::accepted() {
    httpErrors_ = 0;
    rateLimits_ = 0;
}

void ReconnectPolicy::receivedData() {
    reconnectedAtOnce_ = false;
    networkErrors_ = 0;
}

ReconnectPolicy::Wait ReconnectPolicy::dropped() {
    if (!reconnectedAtOnce_) {
        reconnectedAtOnce_ = true;
        return milliseconds{0};
    }
    return networkError();
}

ReconnectPolicy::Wait ReconnectPolicy::networkError() {
    networkErrors_ = std::min(networkErrors_ + 1, static_cast<int>(networkCap / networkStep));
    return networkStep * networkErrors_;
}

ReconnectPolicy::Wait ReconnectPolicy::httpError(long status) {
    if (isFinal(status))
        return std::nullopt;
    if (status == 420 || status == 429) {
        rateLimits_ = std::min(rateLimits_ + 1, 32);
        return doubling(rateLimitFirst, rateLimitCap, rateLimits_);
    }
    httpErrors_ = std::min(httpErrors_ + 1, 32);
    return doubling(httpFirst, httpCap, httpErrors_);
}

bool ReconnectPolicy::isFinal(long status) {
    switch (status) {
        case 401:  // bad credentials
        case 403:  // not allowed for this account
        case 404:  // no such resource
        case 406:  // the request's parameters are not acceptable
        case 413:  // the track list is too long
        case 416:  // the requested range cannot be served
            return true;
        default:
            return false;
    }
}

}  // namespace twitter
