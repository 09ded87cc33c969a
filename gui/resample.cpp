// SPDX-License-Identifier: Apache-2.0
#include "gui/resample.h"

#include <vips/vips8>

#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <utility>

#include "gui/lanczos.h"

namespace pelloran {
namespace {

// libvips's error text: lines joined, without the final line end.
std::string reason(const char* text) {
    std::string r(text);
    while (!r.empty() && (r.back() == '\n' || r.back() == ' ')) {
        r.pop_back();
    }
    for (std::size_t at = r.find('\n'); at != std::string::npos; at = r.find('\n', at)) {
        r.replace(at, 1, "; ");
    }
    return r;
}

void initVips() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("pelloran") != 0) {
            throw std::runtime_error("cannot start the image library: " +
                                     reason(vips_error_buffer()));
        }
        // One small picture at start-up: a worker pool is not worth its threads.
        vips_concurrency_set(1);
        // The library's own warnings (a damaged tile, a count of warnings) would reach standard
        // error unasked; what matters of them comes back in RgbPicture::warning.
        g_log_set_handler(
            "VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
            [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

// Reads only the header; pixels are decoded when they are asked for, from the top down.
vips::VImage openJpeg(const std::string& file, VipsFailOn failOn) {
    return vips::VImage::jpegload(
        file.c_str(),
        vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", failOn));
}

using Pixels = std::unique_ptr<std::uint8_t, decltype(&g_free)>;

// 8-bit sRGB with three bands, whatever the file held (grey, CMYK), decoded into memory.
Pixels rgb8Pixels(vips::VImage image) {
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB) {
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    }
    if (image.bands() > 3) {
        image = image.extract_band(0, vips::VImage::option()->set("n", 3));
    }
    image = image.cast(VIPS_FORMAT_UCHAR);
    size_t size = 0;
    return Pixels(static_cast<std::uint8_t*>(image.write_to_memory(&size)), &g_free);
}

}  // namespace

RgbPicture decodeResampled(const std::string& file, int width, int height) {
    initVips();
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error) &&
        std::filesystem::file_size(file, error) == 0) {
        throw std::runtime_error("the file is empty");
    }
    int decodedWidth = 0;
    int decodedHeight = 0;
    Pixels decoded(nullptr, &g_free);
    std::string warning;
    try {
        vips::VImage image = openJpeg(file, VIPS_FAIL_ON_TRUNCATED);
        decodedWidth = image.width();
        decodedHeight = image.height();
        const long long pixels = static_cast<long long>(decodedWidth) * decodedHeight;
        if (pixels > kMaxPicturePixels) {
            throw std::runtime_error("the picture is " + std::to_string(decodedWidth) + " x " +
                                     std::to_string(decodedHeight) +
                                     " pixels; a banner picture may have at most " +
                                     std::to_string(kMaxPicturePixels / 1'000'000) + " megapixels");
        }
        try {
            decoded = rgb8Pixels(image);
        } catch (const vips::VError& e) {
            // Cut short or damaged: decoded again, keeping what can be read.
            warning = reason(e.what());
            vips_error_clear();
            decoded = rgb8Pixels(openJpeg(file, VIPS_FAIL_ON_NONE));
        }
    } catch (const vips::VError& e) {
        vips_error_clear();
        throw std::runtime_error(reason(e.what()));
    }
    const std::span<const std::uint8_t> rgb(
        decoded.get(),
        static_cast<std::size_t>(decodedWidth) * static_cast<std::size_t>(decodedHeight) * 3);
    return RgbPicture{width, height,
                      resampleLanczos3(rgb, decodedWidth, decodedHeight, width, height),
                      std::move(warning)};
}

}  // namespace pelloran
