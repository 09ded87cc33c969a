#include "gui/resample.h"

#include <vips/vips8>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace pelloran {
namespace {

void initVips() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("pelloran") != 0) {
            throw std::runtime_error("cannot start the image library: " +
                                     std::string(vips_error_buffer()));
        }
        // One small picture at start-up: a worker pool is not worth its threads.
        vips_concurrency_set(1);
    });
}

// 8-bit sRGB with three bands, whatever the file held (grey, CMYK, alpha, 16-bit).
vips::VImage toRgb8(vips::VImage image) {
    if (image.has_alpha()) {
        image = image.flatten();
    }
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB) {
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    }
    if (image.bands() > 3) {
        image = image.extract_band(0, vips::VImage::option()->set("n", 3));
    }
    return image.cast(VIPS_FORMAT_UCHAR);
}

}  // namespace

RgbPicture decodeResampled(const std::string& file, int width, int height) {
    initVips();
    try {
        vips::VImage image = vips::VImage::new_from_file(file.c_str());
        const double hscale = static_cast<double>(width) / image.width();
        const double vscale = static_cast<double>(height) / image.height();
        image = toRgb8(image.resize(
            hscale,
            vips::VImage::option()->set("vscale", vscale)->set("kernel", VIPS_KERNEL_LANCZOS3)));
        if (image.width() != width || image.height() != height) {
            throw std::runtime_error("resampled to " + std::to_string(image.width()) + "x" +
                                     std::to_string(image.height()));
        }
        size_t size = 0;
        const std::unique_ptr<void, decltype(&g_free)> memory(image.write_to_memory(&size),
                                                              &g_free);
        const auto* bytes = static_cast<const std::uint8_t*>(memory.get());
        return RgbPicture{width, height, std::vector<std::uint8_t>(bytes, bytes + size)};
    } catch (const vips::VError& e) {
        vips_error_clear();
        throw std::runtime_error(e.what());
    }
}

}  // namespace pelloran
