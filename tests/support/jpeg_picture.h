// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace pelloran::test {

// Fills row y of a picture: 3 * width bytes of 8-bit R, G, B.
using RowPainter = std::function<void(int y, std::span<std::uint8_t> rgb)>;

// How the picture is stored: YCbCr (what cameras write), grey, or CMYK with Adobe's inverted
// values (what print work writes), each converted from the painted R, G, B.
enum class JpegColours { Rgb, Grey, AdobeCmyk };

// How its data is laid out: in one scan (baseline, what cameras write) or progressive (what web
// tools often write: a coarse picture first, refined scan by scan); YCbCr with its colour at
// half the resolution each way (4:2:0, libjpeg's default) or at full resolution (4:4:4).
struct JpegFormat {
    JpegColours colours = JpegColours::Rgb;
    bool progressive = false;
    bool fullColourResolution = false;
};

// Writes a JPEG of width x height, quality 90, with libjpeg, one row at a time, so that
// pictures of any size are made with a few rows in memory. Throws std::runtime_error.
void writeJpeg(const std::filesystem::path& file, int width, int height, const RowPainter& paint,
               JpegFormat format = {});

// Rewrites the picture size in the frame header of a JPEG file, leaving its data as it is: a
// header that claims more than the file holds. Throws std::runtime_error when there is none.
void claimSize(const std::filesystem::path& file, int width, int height);

// A photograph-like picture: smooth gradients with edges and fine detail at every scale.
void paintPhoto(int width, int y, std::span<std::uint8_t> rgb);

// The whole picture decoded at once by libjpeg, plainly (full size, RGB): what any decoder of
// the format gives, to compare with.
struct DecodedJpeg {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};
DecodedJpeg decodeWholeJpeg(const std::filesystem::path& file);

}  // namespace pelloran::test
