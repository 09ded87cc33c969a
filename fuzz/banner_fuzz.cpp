// SPDX-License-Identifier: Apache-2.0
// The banner decoder on any file: a picture of exactly the banner's size, or a runtime_error;
// never a crash, never a picture whose header claims more pixels than a banner could need, and
// never a progressive picture whose coefficients take more than the decoder's budget. Time and
// memory are bounded by the run's limits (scripts/fuzz).

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "fuzz_support.h"
#include "picture/jpeg_rows.h"
#include "picture/resample.h"

namespace {

// The banner's size, which the program resamples every picture to.
constexpr int kBannerWidth = 700;
constexpr int kBannerHeight = 111;

// What the first frame header (SOF) of a JPEG claims, read by walking its segments from the
// start; nothing when the walk meets anything unusual before one.
struct Frame {
    long long pixels = 0;
    bool progressive = false;
    // The whole-picture coefficient buffer that a progressive picture needs, by the rule of the
    // format: each component's 8 x 8 blocks at its sampling, rounded up to whole sampling units,
    // 64 coefficients of 2 bytes each; nothing when a sampling factor is not 1 to 4.
    std::optional<unsigned long long> coefficientBytes;
};

std::optional<unsigned long long> coefficientBytes(std::string_view jpeg, std::size_t at,
                                                   long long width, long long height) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned>(jpeg[i]) & 0xFFu; };
    const std::size_t components = byte(at + 9);
    if (components == 0 || at + 10 + 3 * components > jpeg.size()) {
        return std::nullopt;
    }
    unsigned maxH = 1, maxV = 1;
    for (std::size_t c = 0; c < components; ++c) {
        const unsigned h = byte(at + 11 + 3 * c) >> 4, v = byte(at + 11 + 3 * c) & 15u;
        if (h < 1 || h > 4 || v < 1 || v > 4) {
            return std::nullopt;
        }
        maxH = std::max(maxH, h);
        maxV = std::max(maxV, v);
    }
    const auto blocks = [](long long size, unsigned factor, unsigned max, unsigned unit) {
        const auto n = static_cast<unsigned long long>(size) * factor;
        const unsigned long long inBlocks = (n + 8ull * max - 1) / (8ull * max);
        return (inBlocks + unit - 1) / unit * unit;
    };
    unsigned long long total = 0;
    for (std::size_t c = 0; c < components; ++c) {
        const unsigned h = byte(at + 11 + 3 * c) >> 4, v = byte(at + 11 + 3 * c) & 15u;
        total += blocks(width, h, maxH, h) * blocks(height, v, maxV, v);
    }
    return total * 128;
}

std::optional<Frame> claimedFrame(std::string_view jpeg) {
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
            Frame f{width * height, (marker & 3u) == 2u, std::nullopt};
            if (f.progressive && at + 10 <= jpeg.size()) {
                f.coefficientBytes = coefficientBytes(jpeg, at, width, height);
            }
            return f;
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
    const std::optional<Frame> claimed = claimedFrame(bytes);
    try {
        const picture::RgbPicture picture =
            picture::decodeResampled(file.path(), kBannerWidth, kBannerHeight);
        fuzz::require(picture.width == kBannerWidth && picture.height == kBannerHeight &&
                          picture.pixels.size() == 3u * kBannerWidth * kBannerHeight,
                      "a decoded banner has exactly the banner's size, three bytes a pixel");
        fuzz::require(!claimed || claimed->pixels <= picture::kMaxPicturePixels,
                      "a picture claiming more pixels than a banner could need is refused");
        fuzz::require(!claimed || !claimed->coefficientBytes ||
                          *claimed->coefficientBytes <= picture::kMaxCoefficientBytes,
                      "a progressive picture whose coefficients exceed the budget is refused");
    } catch (const std::runtime_error&) {
        // Refused with a reason: fine.
    }
    return 0;
}
