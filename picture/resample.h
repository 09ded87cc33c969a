// SPDX-License-Identifier: Apache-2.0
#pragma once

// The banner's decoding (picture/jpeg_rows.h) and resampling (picture/lanczos_rows.h), row by row.
// Kept free of Qt.

#include <cstdint>
#include <string>
#include <vector>

namespace picture {

// The most pixels a picture to resample may have. A banner is 700 x 111 pixels; this takes the
// photographs of any camera or phone of today (the largest, 108 megapixels), and refuses, from
// its header alone, a picture that would take many seconds to decode.
inline constexpr long long kMaxPicturePixels = 120'000'000;

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // 8-bit R, G, B; rows of 3 * width bytes, no padding
    // Empty, or why the picture was only partly readable (cut short, damaged data): what could
    // be decoded was used, the rest is grey.
    std::string warning;
};

// Decodes the JPEG file and resamples it to exactly width x height with a pure Lanczos-3 kernel,
// each axis scaled on its own, each row resampled as it is decoded, so that only a few rows of
// the picture are held at any time. Throws std::runtime_error with the reason: the file cannot
// be read, is empty, is not a JPEG picture, or claims more than kMaxPicturePixels.
RgbPicture decodeResampled(const std::string& file, int width, int height);

}  // namespace picture
