// SPDX-License-Identifier: Apache-2.0
#pragma once

// A JPEG file decoded one row at a time with libjpeg.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace picture {

// A picture in one scan (baseline, as cameras write) is decoded holding a few rows of it,
// whatever its size. One in several scans (progressive, as web tools often write) cannot be:
// each scan refines the whole picture, so libjpeg holds all its DCT coefficients, 128 bytes for
// each 8 x 8 block of each component (3 bytes a pixel at 4:2:0, 6 at 4:4:4, 8 in CMYK), from the
// first scan to the last. This is the most they may take: with it the program's peak stays well
// within 160 MiB above what it takes with its own banner (a 40-megapixel progressive photograph
// at 4:2:0 fits).
inline constexpr std::size_t kMaxCoefficientBytes = std::size_t{128} << 20;

class JpegRows {
  public:
    // Opens the file and reads its header alone. Throws std::runtime_error with the reason: the
    // file cannot be opened or read, or it does not start as a JPEG picture, or it is in several
    // scans and its coefficients would take more than kMaxCoefficientBytes, or more blocks than
    // its bytes could code (a header that claims more than the file holds).
    explicit JpegRows(const std::string& file);
    ~JpegRows();
    JpegRows(const JpegRows&) = delete;
    JpegRows& operator=(const JpegRows&) = delete;

    // The picture's size, from its header.
    int width() const;
    int height() const;

    // Decodes the next row, top to bottom, into 3 * width() bytes of 8-bit R, G, B, whatever
    // the file holds (grey, YCbCr, CMYK). A picture cut short or damaged gives grey rows where
    // its data is missing, and warning() says why; it never throws once the header was read.
    void readRow(std::span<std::uint8_t> rgb);

    // Empty, or the first thing the decoder had to work around.
    const std::string& warning() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace picture
