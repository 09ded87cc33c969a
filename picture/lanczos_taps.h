// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

namespace picture {

// One output position along an axis of a Lanczos-3 resampling: the input pixels from `first`
// on, and their weights (summing to 1).
struct LanczosTaps {
    int first = 0;
    std::vector<float> weights;

    int last() const { return first + static_cast<int>(weights.size()) - 1; }
};

// The taps of every output position when `in` pixels become `out` along one axis: the output
// pixel's centre placed at its spot in the input, the kernel stretched by the reduction factor
// where the axis is reduced and never where it is enlarged, the edge pixel repeating beyond
// each edge. `first` and last() grow with the output position.
std::vector<LanczosTaps> lanczos3Taps(int in, int out);

}  // namespace picture
