// SPDX-License-Identifier: Apache-2.0
// The banner decoder on any file: a picture of exactly the banner's size, or a runtime_error;
// never a crash, and never a picture whose header claims more pixels than a banner could need.
// Time and memory are bounded by the run's limits (scripts/fuzz).

#include <optional>
#include <stdexcept>
#include <string_view>

#include "fuzz_support.h"
#include "gui/banner.h"
#include "gui/resample.h"

namespace {

// The size that the first frame header (SOF) of a JPEG claims, read by walking its segments from
// the start; nothing when the walk meets anything unusual before one.
std::optional<long long> claimedPixels(std::string_view jpeg) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned>(jpeg[at]) & 0xFFu; };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) {
        return std::nullopt;
    }
    for (std::size_t at = 2; at + 4 <= jpeg.size();) {
        if (byte(at) != 0xFF) {
            return std::nullopt;
        }
        const unsigned marker = byte(at + 1);
        if (marker == 0xFF) {
            ++at;  // a fill byte
            continue;
        }
        const std::size_t length = byte(at + 2) * 256u + byte(at + 3);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8 || at + 9 > jpeg.size()) {
                return std::nullopt;
            }
            const long long height = byte(at + 5) * 256 + byte(at + 6);
            const long long width = byte(at + 7) * 256 + byte(at + 8);
            return width * height;
        }
        if (length < 2 || marker == 0xD9 || marker == 0xDA || (marker >= 0xD0 && marker <= 0xD7)) {
            return std::nullopt;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemoryFile file;
    const std::string_view bytes = fuzz::asText(data, size);
    file.assign(bytes);
    const std::optional<long long> claimed = claimedPixels(bytes);
    try {
        const gui::RgbPicture picture =
            gui::decodeResampled(file.path(), gui::bannerWidth, gui::bannerHeight);
        fuzz::require(picture.width == gui::bannerWidth && picture.height == gui::bannerHeight &&
                          picture.pixels.size() == 3u * gui::bannerWidth * gui::bannerHeight,
                      "a decoded banner has exactly the banner's size, three bytes a pixel");
        fuzz::require(!claimed || *claimed <= gui::kMaxPicturePixels,
                      "a picture claiming more pixels than a banner could need is refused");
    } catch (const std::runtime_error&) {
        // Refused with a reason: fine.
    }
    return 0;
}
