// SPDX-License-Identifier: Apache-2.0
#include "report/local_clock.h"

#include <ctime>

namespace report {
namespace {

std::int64_t offsetAt(std::int64_t utcSeconds) {
    const auto t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr) {
        return 0;
    }
    return local.tm_gmtoff;
}

std::int64_t hourOf(std::int64_t seconds) {
    return seconds / 3600 - (seconds % 3600 < 0 ? 1 : 0);
}

}  // namespace

std::int64_t LocalClock::wallSeconds(std::int64_t utcSeconds) {
    const std::int64_t hour = hourOf(utcSeconds);
    if (hour != cachedHour_) {
        const std::int64_t first = offsetAt(hour * 3600);
        if (first != offsetAt(hour * 3600 + 3599)) {
            return utcSeconds + offsetAt(utcSeconds);  // the offset changes within this hour
        }
        cachedHour_ = hour;
        cachedOffset_ = first;
    }
    return utcSeconds + cachedOffset_;
}

}  // namespace report
