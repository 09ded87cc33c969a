// The banner decoder on any file: a picture of exactly the banner's size, or a runtime_error;
// never a crash. Time and memory are bounded by the run's limits (scripts/fuzz).

#include <vips/vips.h>

#include <stdexcept>

#include "fuzz_support.h"
#include "gui/banner.h"
#include "gui/resample.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::require(VIPS_INIT("banner_fuzz") == 0, "the image library starts");
    // Every input comes under the same file name: the library must not answer from its cache.
    vips_cache_set_max(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemoryFile file;
    file.assign(fuzz::asText(data, size));
    try {
        const pelloran::RgbPicture picture =
            pelloran::decodeResampled(file.path(), pelloran::bannerWidth, pelloran::bannerHeight);
        fuzz::require(
            picture.width == pelloran::bannerWidth && picture.height == pelloran::bannerHeight &&
                picture.pixels.size() == 3u * pelloran::bannerWidth * pelloran::bannerHeight,
            "a decoded banner has exactly the banner's size, three bytes a pixel");
    } catch (const std::runtime_error&) {
        // Refused with a reason: fine.
    }
    return 0;
}
