#include "gui/resample.h"

#include <vips/vips8>

#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>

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

// 8-bit sRGB with three bands, whatever the file held (grey, CMYK), decoded into memory.
std::vector<std::uint8_t> rgb8Pixels(vips::VImage image) {
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB) {
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    }
    if (image.bands() > 3) {
        image = image.extract_band(0, vips::VImage::option()->set("n", 3));
    }
    image = image.cast(VIPS_FORMAT_UCHAR);
    size_t size = 0;
    const std::unique_ptr<void, decltype(&g_free)> memory(image.write_to_memory(&size), &g_free);
    const auto* bytes = static_cast<const std::uint8_t*>(memory.get());
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

}  // namespace

RgbPicture decodeResampled(const std::string& file, int width, int height) {
    initVips();
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error) &&
        std::filesystem::file_size(file, error) == 0) {
        throw std::runtime_error("the file is empty");
    }
    RgbPicture picture;
    try {
        vips::VImage image = openJpeg(file, VIPS_FAIL_ON_TRUNCATED);
        const long long pixels = static_cast<long long>(image.width()) * image.height();
        if (pixels > kMaxPicturePixels) {
            throw std::runtime_error("the picture is " + std::to_string(image.width()) + " x " +
                                     std::to_string(image.height()) +
                                     " pixels; a banner picture may have at most " +
                                     std::to_string(kMaxPicturePixels / 1'000'000) + " megapixels");
        }
        picture.width = image.width();
        picture.height = image.height();
        try {
            picture.pixels = rgb8Pixels(image);
        } catch (const vips::VError& e) {
            // Cut short or damaged: decoded again, keeping what can be read.
            picture.warning = reason(e.what());
            vips_error_clear();
            picture.pixels = rgb8Pixels(openJpeg(file, VIPS_FAIL_ON_NONE));
        }
    } catch (const vips::VError& e) {
        vips_error_clear();
        throw std::runtime_error(reason(e.what()));
    }
    picture.pixels = resampleLanczos3(picture.pixels, picture.width, picture.height, width, height);
    picture.width = width;
    picture.height = height;
    return picture;
}

}  // namespace pelloran
