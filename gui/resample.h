#pragma once

// Picture decoding and resampling through libvips. Kept free of Qt: glib's headers and Qt's
// keyword macros (signals, slots) do not mix in one file.

#include <cstdint>
#include <string>
#include <vector>

namespace pelloran {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // 8-bit R, G, B; rows of 3 * width bytes, no padding
};

// Decodes the file and resamples it to exactly width x height with a Lanczos-3 kernel, each axis
// scaled on its own. Throws std::runtime_error with the library's reason.
RgbPicture decodeResampled(const std::string& file, int width, int height);

}  // namespace pelloran
