// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the benchmarks that run whole programs in turns share: their --name=value options, and a
// run's figures as median, min and max.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace pelloran::test {

// The value of `--name=value` among the arguments, if given.
inline std::optional<std::string> option(int argc, char** argv, const std::string& name) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(name + "=", 0) == 0) {
            return arg.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

struct Figures {
    double median, min, max;
};

// `values` not empty.
inline Figures figuresOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

}  // namespace pelloran::test
