// SPDX-License-Identifier: Apache-2.0
#include "demo/sample/connection_events.h"

#include <array>

namespace sample {

ConnectionEvent connectionEvent(std::size_t n) {
    static constexpr std::array<ConnectionEvent, 4> kTurns = {{
        {false, 503},
        {true, 0},
        {false, 429},
        {true, 0},
    }};
    return kTurns[n % kTurns.size()];
}

}  // namespace sample
