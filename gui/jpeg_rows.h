// SPDX-License-Identifier: Apache-2.0
#pragma once

// A JPEG file decoded one row at a time with libjpeg, so that no more than a few rows of it are
// ever held, whatever its size. Kept free of Qt, like the rest of the banner's decoding.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace gui {

class JpegRows {
  public:
    // Opens the file and reads its header alone. Throws std::runtime_error with the reason: the
    // file cannot be opened or read, or it does not start as a JPEG picture.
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

}  // namespace gui
