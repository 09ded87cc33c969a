// SPDX-License-Identifier: Apache-2.0
#include "tests/support/jpeg_picture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

namespace pelloran::test {
namespace {

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

File open(const std::filesystem::path& file, const char* mode) {
    File f(std::fopen(file.c_str(), mode), &std::fclose);
    if (!f) {
        throw std::runtime_error("cannot open " + file.string());
    }
    return f;
}

// Test pictures are well-formed: libjpeg's default error handling (a message and exit) is
// what a broken test fixture deserves.

}  // namespace

void writeJpeg(const std::filesystem::path& file, int width, int height, const RowPainter& paint,
               JpegFormat format) {
    const JpegColours colours = format.colours;
    const File out = open(file, "wb");
    jpeg_error_mgr errors{};
    jpeg_compress_struct info{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out.get());
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    const int components = colours == JpegColours::Grey ? 1 : colours == JpegColours::Rgb ? 3 : 4;
    info.input_components = components;
    info.in_color_space = colours == JpegColours::Grey  ? JCS_GRAYSCALE
                          : colours == JpegColours::Rgb ? JCS_RGB
                                                        : JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (format.fullColourResolution) {
        for (int c = 0; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    }
    if (format.progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    std::vector<std::uint8_t> stored(static_cast<std::size_t>(width) *
                                     static_cast<std::size_t>(components));
    for (int y = 0; y < height; ++y) {
        paint(y, row);
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            const std::uint8_t* p = &row[3 * x];
            if (colours == JpegColours::Grey) {
                stored[x] = static_cast<std::uint8_t>((p[0] + p[1] + p[2]) / 3);
            } else if (colours == JpegColours::Rgb) {
                std::copy_n(p, 3, &stored[3 * x]);
            } else {
                // Inverted: 255 is no ink, so the light that is left is the value itself.
                std::copy_n(p, 3, &stored[4 * x]);
                stored[4 * x + 3] = 255;
            }
        }
        JSAMPROW rows[] = {stored.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
}

void claimSize(const std::filesystem::path& file, int width, int height) {
    std::fstream jpeg(file, std::ios::in | std::ios::out | std::ios::binary);
    // Segments from the start of image: a marker, then a big-endian length that counts itself.
    const auto byteAt = [&](std::size_t at) {
        jpeg.seekg(static_cast<std::streamoff>(at));
        return static_cast<std::size_t>(jpeg.get());
    };
    for (std::size_t at = 2; jpeg && byteAt(at) == 0xFF;
         at += 2 + (byteAt(at + 2) << 8 | byteAt(at + 3))) {
        const std::size_t marker = byteAt(at + 1);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            // Precision, then height and width.
            const std::array<char, 4> size{
                static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                static_cast<char>(width >> 8), static_cast<char>(width & 0xFF)};
            jpeg.seekp(static_cast<std::streamoff>(at + 5));
            jpeg.write(size.data(), size.size());
            if (!jpeg.flush()) {
                throw std::runtime_error("cannot write " + file.string());
            }
            return;
        }
    }
    throw std::runtime_error("no frame header in " + file.string());
}

void paintPhoto(int width, int y, std::span<std::uint8_t> rgb) {
    for (int x = 0; x < width; ++x) {
        const int band = (x / 97 + y / 61) % 2 == 0 ? 40 : 0;  // edges
        const int fine = ((x * 7 + y * 13) % 17) * 3;          // detail
        const int r = (x * 200) / width + band + fine;         // gradients
        const int g = (y * 150) / (width / 2 + 1) % 200 + fine / 2;
        const int b = 128 + ((x ^ y) & 31) - band;
        const std::size_t at = static_cast<std::size_t>(x) * 3;
        rgb[at] = static_cast<std::uint8_t>(std::min(r, 255));
        rgb[at + 1] = static_cast<std::uint8_t>(std::min(g, 255));
        rgb[at + 2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
    }
}

DecodedJpeg decodeWholeJpeg(const std::filesystem::path& file) {
    const File in = open(file, "rb");
    jpeg_error_mgr errors{};
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, in.get());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    DecodedJpeg picture{
        static_cast<int>(info.output_width), static_cast<int>(info.output_height), {}};
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 3;
    picture.rgb.resize(stride * static_cast<std::size_t>(picture.height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[] = {picture.rgb.data() + stride * info.output_scanline};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return picture;
}

}  // namespace pelloran::test
