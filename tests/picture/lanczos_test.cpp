// SPDX-License-Identifier: Apache-2.0
// The banner's resampler against a literal reading of its filter: every output pixel is the
// Lanczos-3 weighted mean of the input around its centre, the kernel stretched by the reduction
// factor on a reduced axis and never on an enlarged one, edge pixels repeating beyond the edges.

#include "picture/lanczos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace picture {
namespace {

// Where channel c of pixel (x, y) is in rows of `width` RGB pixels.
std::size_t at(int x, int y, int width, int c = 0) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)) *
               3 +
           static_cast<std::size_t>(c);
}

// A pattern with detail at every scale, so that any other filter shows.
std::vector<std::uint8_t> pattern(int width, int height) {
    std::vector<std::uint8_t> rgb(at(0, height, width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int v = (x * 37 + y * 91 + c * 50 + ((x / 7) % 3) * 60 + (x * y) % 11 * 9);
                rgb[at(x, y, width, c)] = static_cast<std::uint8_t>(v % 256);
            }
        }
    }
    return rgb;
}

// The weights of all input positions for one output position, summing to 1, as the rule reads.
std::vector<double> weightsFor(int o, int in, int out) {
    const double scale = static_cast<double>(in) / out;
    const double stretch = std::max(1.0, scale);
    const double centre = (o + 0.5) * scale - 0.5;
    std::vector<double> w(static_cast<std::size_t>(in), 0.0);
    double sum = 0;
    for (int i = static_cast<int>(centre - 4 * stretch);
         i <= static_cast<int>(centre + 4 * stretch); ++i) {
        const double x = (i - centre) / stretch;
        const double k = x == 0            ? 1.0
                         : std::abs(x) < 3 ? 3 * std::sin(M_PI * x) * std::sin(M_PI * x / 3) /
                                                 (M_PI * M_PI * x * x)
                                           : 0.0;
        w[static_cast<std::size_t>(std::clamp(i, 0, in - 1))] += k;
        sum += k;
    }
    for (double& v : w) {
        v /= sum;
    }
    return w;
}

struct SizeCase {
    const char* name;
    int width, height, outWidth, outHeight;
};

void PrintTo(const SizeCase& row, std::ostream* os) {
    *os << row.name;
}

class Lanczos3 : public testing::TestWithParam<SizeCase> {};

TEST_P(Lanczos3, EachPixelIsTheKernelsWeightedMean) {
    const SizeCase& c = GetParam();
    const std::vector<std::uint8_t> in = pattern(c.width, c.height);
    const std::vector<std::uint8_t> out =
        resampleLanczos3(in, c.width, c.height, c.outWidth, c.outHeight);
    ASSERT_EQ(out.size(), at(0, c.outHeight, c.outWidth));

    // Corners, edges and a spread of inner pixels.
    std::vector<int> xs{0, 1, 2, c.outWidth / 3, c.outWidth / 2, c.outWidth - 2, c.outWidth - 1};
    std::vector<int> ys{0, 1, c.outHeight / 4, c.outHeight / 2, c.outHeight - 2, c.outHeight - 1};
    for (const int ox : xs) {
        const std::vector<double> wx = weightsFor(ox, c.width, c.outWidth);
        for (const int oy : ys) {
            const std::vector<double> wy = weightsFor(oy, c.height, c.outHeight);
            for (int ch = 0; ch < 3; ++ch) {
                double v = 0;
                for (int y = 0; y < c.height; ++y) {
                    if (wy[static_cast<std::size_t>(y)] == 0) {
                        continue;
                    }
                    for (int x = 0; x < c.width; ++x) {
                        v += wy[static_cast<std::size_t>(y)] * wx[static_cast<std::size_t>(x)] *
                             in[at(x, y, c.width, ch)];
                    }
                }
                const double expected = std::clamp(v, 0.0, 255.0);
                const int got = out[at(ox, oy, c.outWidth, ch)];
                ASSERT_NEAR(got, expected, 1.0) << "at " << ox << "," << oy << " channel " << ch;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Lanczos3,
                         testing::Values(SizeCase{"ReducedTenfold", 7000, 1110, 700, 111},
                                         SizeCase{"ReducedTwofold", 1400, 222, 700, 111},
                                         SizeCase{"EnlargedTenfold", 70, 11, 700, 111},
                                         SizeCase{"SquareStretched", 120, 120, 700, 111},
                                         SizeCase{"OnePixel", 1, 1, 700, 111},
                                         SizeCase{"FarReducedOneAxis", 40000, 3, 700, 111}),
                         [](const testing::TestParamInfo<SizeCase>& p) {
                             return std::string(p.param.name);
                         });

// At its own size the kernel weighs each pixel alone: the picture comes back unchanged.
TEST(Lanczos3Kernel, TheSameSizeChangesNothing) {
    const std::vector<std::uint8_t> in = pattern(700, 111);
    EXPECT_EQ(resampleLanczos3(in, 700, 111, 700, 111), in);
    EXPECT_THROW(resampleLanczos3(in, 700, 112, 700, 111), std::invalid_argument);
}

}  // namespace
}  // namespace picture
