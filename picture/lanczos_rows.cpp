// SPDX-License-Identifier: Apache-2.0
#include "picture/lanczos_rows.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace picture {
namespace {

constexpr std::size_t kChannels = 3;

// One row filtered along its length into `out` (3 values a tap list).
template <typename T>
void narrow(const T* row, const std::vector<LanczosTaps>& taps, float* out) {
    for (const LanczosTaps& t : taps) {
        float sum[kChannels] = {};
        const T* p = row + static_cast<std::size_t>(t.first) * kChannels;
        for (const float w : t.weights) {
            for (std::size_t c = 0; c < kChannels; ++c) {
                sum[c] += w * static_cast<float>(p[c]);
            }
            p += kChannels;
        }
        for (std::size_t c = 0; c < kChannels; ++c) {
            *out++ = sum[c];
        }
    }
}

// `sum` += w * `row`, over the whole row.
template <typename T>
void addWeighted(float* sum, const T* row, float w, std::size_t length) {
    for (std::size_t k = 0; k < length; ++k) {
        sum[k] += w * static_cast<float>(row[k]);
    }
}

}  // namespace

Lanczos3Rows::Lanczos3Rows(int width, int height, int outWidth, int outHeight)
    : width_(width)
    , height_(height)
    , downFirst_(static_cast<double>(outWidth) * height > static_cast<double>(width) * outHeight) {
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) {
        throw std::invalid_argument("Lanczos3Rows: sizes must be positive");
    }
    across_ = lanczos3Taps(width, outWidth);
    down_ = lanczos3Taps(height, outHeight);
    const std::size_t outRow = static_cast<std::size_t>(outWidth) * kChannels;
    sums_.assign(outRow * static_cast<std::size_t>(outHeight), 0.0f);
    if (!downFirst_) {
        narrowed_.assign(outRow, 0.0f);
        return;
    }
    // How many output rows can be open at once: row o and every later one that opens before
    // o's window has passed.
    std::size_t most = 1;
    for (std::size_t o = 0, later = 0; o < down_.size(); ++o) {
        later = std::max(later, o);
        while (later + 1 < down_.size() && down_[later + 1].first <= down_[o].last()) {
            ++later;
        }
        most = std::max(most, later - o + 1);
    }
    row_.assign(static_cast<std::size_t>(width) * kChannels, 0.0f);
    open_.assign(most, std::vector<float>(static_cast<std::size_t>(width) * kChannels, 0.0f));
}

void Lanczos3Rows::addRow(std::span<const std::uint8_t> rgb) {
    if (rowsAdded_ == height_ || rgb.size() != static_cast<std::size_t>(width_) * kChannels) {
        throw std::logic_error("Lanczos3Rows: a row past the last or of the wrong length");
    }
    const int y = rowsAdded_++;
    while (firstOpen_ < down_.size() && down_[firstOpen_].last() < y) {
        ++firstOpen_;
    }
    if (downFirst_) {
        addDownFirst(rgb, y);
    } else {
        addAcrossFirst(rgb, y);
    }
}

void Lanczos3Rows::addAcrossFirst(std::span<const std::uint8_t> rgb, int y) {
    narrow(rgb.data(), across_, narrowed_.data());
    const std::size_t outRow = narrowed_.size();
    for (std::size_t o = firstOpen_; o < down_.size() && down_[o].first <= y; ++o) {
        const float w = down_[o].weights[static_cast<std::size_t>(y - down_[o].first)];
        addWeighted(sums_.data() + o * outRow, narrowed_.data(), w, outRow);
    }
}

void Lanczos3Rows::addDownFirst(std::span<const std::uint8_t> rgb, int y) {
    const std::size_t outRow = static_cast<std::size_t>(across_.size()) * kChannels;
    // Converted once, then added into each open row.
    std::copy(rgb.begin(), rgb.end(), row_.begin());
    for (std::size_t o = firstOpen_; o < down_.size() && down_[o].first <= y; ++o) {
        std::vector<float>& sum = open_[o % open_.size()];
        if (down_[o].first == y) {
            std::fill(sum.begin(), sum.end(), 0.0f);
        }
        const float w = down_[o].weights[static_cast<std::size_t>(y - down_[o].first)];
        addWeighted(sum.data(), row_.data(), w, row_.size());
        if (down_[o].last() == y) {
            narrow(sum.data(), across_, sums_.data() + o * outRow);
        }
    }
}

std::vector<std::uint8_t> Lanczos3Rows::result() const {
    std::vector<std::uint8_t> out(sums_.size());
    std::transform(sums_.begin(), sums_.end(), out.begin(), [](float v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    });
    return out;
}

}  // namespace picture
