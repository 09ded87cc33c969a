// SPDX-License-Identifier: Apache-2.0
#include "picture/lanczos.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <stdexcept>

#include "picture/lanczos_taps.h"

namespace picture {
namespace {

constexpr int kChannels = 3;

// Filters along rows: `src` is width x height pixels, the result outWidth x height.
template <typename T>
std::vector<float> alongRows(const T* src, int width, int height,
                             const std::vector<LanczosTaps>& taps) {
    const auto outWidth = taps.size();
    std::vector<float> dst(outWidth * static_cast<std::size_t>(height) * kChannels);
    for (int y = 0; y < height; ++y) {
        const T* row =
            src + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * kChannels;
        float* out = dst.data() + static_cast<std::size_t>(y) * outWidth * kChannels;
        for (const LanczosTaps& t : taps) {
            float acc[kChannels] = {};
            const T* p = row + static_cast<std::size_t>(t.first) * kChannels;
            for (const float w : t.weights) {
                for (int c = 0; c < kChannels; ++c) {
                    acc[c] += w * static_cast<float>(*p++);
                }
            }
            for (int c = 0; c < kChannels; ++c) {
                *out++ = acc[c];
            }
        }
    }
    return dst;
}

// Filters along columns: `src` is width x height pixels, the result width x outHeight.
template <typename T>
std::vector<float> alongColumns(const T* src, int width, const std::vector<LanczosTaps>& taps) {
    const auto rowLength = static_cast<std::size_t>(width) * kChannels;
    std::vector<float> dst(rowLength * taps.size(), 0.0f);
    float* out = dst.data();
    for (const LanczosTaps& t : taps) {
        const T* row = src + static_cast<std::size_t>(t.first) * rowLength;
        for (const float w : t.weights) {
            for (std::size_t k = 0; k < rowLength; ++k) {
                out[k] += w * static_cast<float>(row[k]);
            }
            row += rowLength;
        }
        out += rowLength;
    }
    return dst;
}

}  // namespace

double lanczos3(double x) {
    if (x == 0) {
        return 1;
    }
    if (std::abs(x) >= 3) {
        return 0;
    }
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

std::vector<LanczosTaps> lanczos3Taps(int in, int out) {
    const double scale = static_cast<double>(in) / out;
    const double stretch = std::max(1.0, scale);
    const double support = 3.0 * stretch;
    std::vector<LanczosTaps> taps(static_cast<std::size_t>(out));
    std::vector<double> w;
    for (int o = 0; o < out; ++o) {
        const double centre = (o + 0.5) * scale - 0.5;
        const int from = static_cast<int>(std::ceil(centre - support));
        const int to = static_cast<int>(std::floor(centre + support));
        LanczosTaps& t = taps[static_cast<std::size_t>(o)];
        t.first = std::clamp(from, 0, in - 1);
        const int count = std::clamp(to, 0, in - 1) - t.first + 1;
        w.assign(static_cast<std::size_t>(count), 0.0);
        double sum = 0;
        for (int i = from; i <= to; ++i) {
            const double k = lanczos3((i - centre) / stretch);
            // Beyond an edge the edge pixel repeats: its weight goes to that pixel.
            w[static_cast<std::size_t>(std::clamp(i, 0, in - 1) - t.first)] += k;
            sum += k;
        }
        t.weights.resize(w.size());
        for (std::size_t k = 0; k < w.size(); ++k) {
            t.weights[k] = static_cast<float>(w[k] / sum);
        }
    }
    return taps;
}

std::vector<std::uint8_t> resampleLanczos3(std::span<const std::uint8_t> rgb, int width, int height,
                                           int outWidth, int outHeight) {
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0 ||
        rgb.size() !=
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kChannels) {
        throw std::invalid_argument("resampleLanczos3: sizes do not match the pixels");
    }
    const std::vector<LanczosTaps> across = lanczos3Taps(width, outWidth);
    const std::vector<LanczosTaps> down = lanczos3Taps(height, outHeight);
    // The axis done first leaves the smaller picture in between.
    std::vector<float> result;
    if (static_cast<double>(outWidth) * height <= static_cast<double>(width) * outHeight) {
        const std::vector<float> narrowed = alongRows(rgb.data(), width, height, across);
        result = alongColumns(narrowed.data(), outWidth, down);
    } else {
        const std::vector<float> lowered = alongColumns(rgb.data(), width, down);
        result = alongRows(lowered.data(), width, outHeight, across);
    }
    std::vector<std::uint8_t> out(result.size());
    std::transform(result.begin(), result.end(), out.begin(), [](float v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    });
    return out;
}

}  // namespace picture
