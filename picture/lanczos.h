// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace picture {

// The Lanczos-3 kernel: sinc(x) sinc(x / 3) for |x| < 3, 0 beyond.
double lanczos3(double x);

// Resamples an 8-bit RGB picture (rows of 3 * width bytes, no padding) to outWidth x outHeight
// with a pure Lanczos-3 filter, each axis on its own: an output pixel's centre is placed at its
// spot in the picture, and the kernel is stretched by the reduction factor where the axis is
// reduced (so that it also filters), never when it is enlarged. No other filter takes part, at
// any size: there is no box pre-shrink. Pixels beyond an edge repeat the edge pixel.
std::vector<std::uint8_t> resampleLanczos3(std::span<const std::uint8_t> rgb, int width, int height,
                                           int outWidth, int outHeight);

}  // namespace picture
