// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <fstream>
#include <functional>
#include <string>

namespace pelloran::test {

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS"), or -1.
inline long statusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = field + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stol(line.substr(prefix.size()));
        }
    }
    return -1;
}

// The process's peak resident memory so far in KiB (VmHWM), or -1.
inline long peakResidentKiB() {
    return statusKiB("VmHWM");
}

// How far the process's resident memory rose above what it was before, at its peak while
// `work` ran, in KiB; -1 when the peak could not be reset first (writing 5 to clear_refs sets
// VmHWM to what is resident now).
inline long peakGrowthKiB(const std::function<void()>& work) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKiB("VmRSS");
    if (before < 0 || peakResidentKiB() > before + 1024) {
        return -1;
    }
    work();
    return peakResidentKiB() - before;
}

}  // namespace pelloran::test
