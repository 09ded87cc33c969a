// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace pelloran {

inline constexpr int windowWidth = 700;
inline constexpr int windowHeight = 650;

// A window's top-left corner on the screen, in pixels.
struct TopLeft {
    int x;
    int y;

    friend bool operator==(const TopLeft&, const TopLeft&) = default;
};

// Top-left corner that centres the main window on a screen of sw x sh pixels: the exact halves
// truncated toward zero (so 639 x 479 gives (-30, -85)); negative values stay.
TopLeft centredTopLeft(int screenWidth, int screenHeight);

}  // namespace pelloran
