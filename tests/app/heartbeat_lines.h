// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace pelloran::test {

// "Thread-N" out of a heartbeat line "Current Thread: Thread-N"; nothing for any other line.
inline std::optional<std::string> heartbeatName(std::string_view line) {
    constexpr std::string_view prefix = "Current Thread: ";
    constexpr std::string_view word = "Thread-";
    if (line.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    const std::string_view name = line.substr(prefix.size());
    const std::string_view number = name.substr(std::min(word.size(), name.size()));
    if (name.substr(0, word.size()) != word || number.empty() ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::string(name);
}

}  // namespace pelloran::test
