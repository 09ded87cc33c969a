// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "picture/lanczos_taps.h"

namespace picture {

// The Lanczos-3 resampling of picture/lanczos.h fed one input row at a time, top to bottom, so that
// a picture of any height is resampled without ever being held whole. As there, the axis that
// leaves less in between goes first:
// - along the rows first: each row is filtered along its length as it comes, and at once added,
//   with its weight, into the output rows whose window reaches it;
// - down the columns first (a picture reduced more in height than in width, as a large photo
//   is): each row is added, with its weight, into the few output rows whose window is open
//   there, each kept at the input's width; an output row whose window has passed is filtered
//   along its length and its accumulator used again.
// What is kept is the output in floats and at most a window's worth of rows at the input's
// width, whatever the input's height.
class Lanczos3Rows {
  public:
    // Throws std::invalid_argument when a size is not positive.
    Lanczos3Rows(int width, int height, int outWidth, int outHeight);

    // The next input row: 3 * width bytes of 8-bit R, G, B. Throws std::logic_error past the
    // last row or when its length is wrong.
    void addRow(std::span<const std::uint8_t> rgb);

    int rowsAdded() const { return rowsAdded_; }

    // Once every row is in: the outWidth x outHeight picture, rows of 3 * outWidth bytes.
    std::vector<std::uint8_t> result() const;

  private:
    void addAcrossFirst(std::span<const std::uint8_t> rgb, int y);
    void addDownFirst(std::span<const std::uint8_t> rgb, int y);

    int width_;
    int height_;
    bool downFirst_;
    std::vector<LanczosTaps> across_;
    std::vector<LanczosTaps> down_;
    std::vector<float> sums_;  // the output rows, or their weighted sums so far
    // Along the rows first: the row being added, filtered along its length.
    std::vector<float> narrowed_;
    // Down the columns first: the open output rows' sums at the input's width, output row o in
    // open_[o % open_.size()]; rows that far apart are never open together.
    std::vector<std::vector<float>> open_;
    std::vector<float> row_;  // the row being added, as floats
    int rowsAdded_ = 0;
    std::size_t firstOpen_ = 0;  // the first output row whose window has not yet been passed
};

}  // namespace picture
