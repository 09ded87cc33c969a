// SPDX-License-Identifier: Apache-2.0
#pragma once

// Picture decoding through libvips and resampling (gui/lanczos.h). Kept free of Qt: glib's
// headers and Qt's keyword macros (signals, slots) do not mix in one file.

#include <cstdint>
#include <string>
#include <vector>

namespace pelloran {

// The most pixels a picture to resample may have. A banner is 700 x 111 pixels; this leaves room
// for any logo drawn at a size that makes sense (25 megapixels, 5,000 x 5,000), and refuses, from
// its header alone, a picture that would take gigabytes and many seconds to decode.
inline constexpr long long kMaxPicturePixels = 25'000'000;

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // 8-bit R, G, B; rows of 3 * width bytes, no padding
    // Empty, or why the picture was only partly readable (cut short, damaged data): what could
    // be decoded was used, the rest is grey.
    std::string warning;
};

// Decodes the JPEG file and resamples it to exactly width x height with a pure Lanczos-3 kernel,
// each axis scaled on its own. Throws std::runtime_error with the reason: the file cannot be
// read, is not a JPEG picture, or claims more than kMaxPicturePixels.
RgbPicture decodeResampled(const std::string& file, int width, int height);

}  // namespace pelloran
