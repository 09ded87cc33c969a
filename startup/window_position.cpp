// SPDX-License-Identifier: Apache-2.0
#include "startup/window_position.h"

#include <cmath>

namespace pelloran {

TopLeft centredTopLeft(int screenWidth, int screenHeight) {
    // Halving in double keeps the .5 of an odd size until the end; integer halves would turn 639
    // into 319 - 350 = -31, not -30.
    const double x = screenWidth / 2.0 - windowWidth / 2.0;
    const double y = screenHeight / 2.0 - windowHeight / 2.0;
    return {static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y))};
}

}  // namespace pelloran
