// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QPoint>

namespace pelloran {

inline constexpr int windowWidth = 700;
inline constexpr int windowHeight = 650;

// Top-left corner that centres the main window on a screen of sw x sh pixels: the exact halves
// truncated toward zero (so 639 x 479 gives (-30, -85)); negative values stay.
QPoint centredTopLeft(int screenWidth, int screenHeight);

}  // namespace pelloran
