// SPDX-License-Identifier: Apache-2.0
#include "picture/resample.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "picture/jpeg_rows.h"
#include "picture/lanczos_rows.h"

namespace picture {

RgbPicture decodeResampled(const std::string& file, int width, int height) {
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error) &&
        std::filesystem::file_size(file, error) == 0) {
        throw std::runtime_error("the file is empty");
    }
    JpegRows jpeg(file);
    const long long pixels = static_cast<long long>(jpeg.width()) * jpeg.height();
    if (pixels > kMaxPicturePixels) {
        throw std::runtime_error("the picture is " + std::to_string(jpeg.width()) + " x " +
                                 std::to_string(jpeg.height()) +
                                 " pixels; a banner picture may have at most " +
                                 std::to_string(kMaxPicturePixels / 1'000'000) + " megapixels");
    }
    Lanczos3Rows resampled(jpeg.width(), jpeg.height(), width, height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(jpeg.width()) * 3);
    for (int y = 0; y < jpeg.height(); ++y) {
        jpeg.readRow(row);
        resampled.addRow(row);
    }
    return RgbPicture{width, height, resampled.result(), jpeg.warning()};
}

}  // namespace picture
