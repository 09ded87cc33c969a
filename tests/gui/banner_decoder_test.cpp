// SPDX-License-Identifier: Apache-2.0
// The banner's decoder, which resamples each row as it is decoded, against the whole picture
// decoded at once and resampled by the plain Lanczos-3 of gui/lanczos.h, on pictures made here.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gui/banner.h"
#include "gui/lanczos.h"
#include "gui/resample.h"
#include "tests/support/jpeg_picture.h"

namespace gui {
namespace {

namespace fs = std::filesystem;

// Each test writes a JPEG into a scratch directory, runs decodeResampled on it at the banner's
// size and examines the pixels that come back. The size tests compare them with a separate route,
// the whole picture decoded and then resampled; the colour tests compare them with the painted
// colour; the last test measures the memory used. The directory belongs to the fixture, so each
// test has its own and it is removed afterwards.
class BannerDecoder : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(scratch_.isValid()); }
    fs::path file(const std::string& name) const {
        return fs::path(scratch_.path().toStdString()) / name;
    }

  private:
    QTemporaryDir scratch_;
};

struct Size {
    const char* name;
    int width;
    int height;
};

void PrintTo(const Size& s, std::ostream* os) {
    *os << s.name;
}

// The base already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BannerDecoderSizes : public BannerDecoder, public testing::WithParamInterface<Size> {};

TEST_P(BannerDecoderSizes, MatchesTheWholePictureResampledWithinOneLevel) {
    const Size& size = GetParam();
    const fs::path jpeg = file("picture.jpg");
    pelloran::test::writeJpeg(jpeg, size.width, size.height,
                              [&](int y, std::span<std::uint8_t> rgb) {
                                  pelloran::test::paintPhoto(size.width, y, rgb);
                              });

    const RgbPicture got = decodeResampled(jpeg, bannerWidth, bannerHeight);
    EXPECT_EQ(got.warning, "");
    ASSERT_EQ(got.width, bannerWidth);
    ASSERT_EQ(got.height, bannerHeight);

    const pelloran::test::DecodedJpeg whole = pelloran::test::decodeWholeJpeg(jpeg);
    const std::vector<std::uint8_t> expected =
        resampleLanczos3(whole.rgb, whole.width, whole.height, bannerWidth, bannerHeight);
    ASSERT_EQ(got.pixels.size(), expected.size());
    // Only the largest difference is kept, so a bad picture gives one message with its worst place
    // instead of thousands.
    int worst = 0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int off = std::abs(int{got.pixels[i]} - int{expected[i]});
        if (off > worst) {
            worst = off;
            worstAt = i;
        }
    }
    // worstAt counts bytes, three to a pixel. With a width of 700, byte 2104 is pixel 701, so
    // column 1, row 1, channel 1 (green).
    EXPECT_LE(worst, 1) << "at pixel " << worstAt / 3 % bannerWidth << ","
                        << worstAt / 3 / bannerWidth << " channel " << worstAt % 3;
}

// Exact needs no change of size; Tall is widened from 300 to 700 while its height shrinks from
// 2000 to 111, so both directions meet in one picture.
INSTANTIATE_TEST_SUITE_P(Sizes, BannerDecoderSizes,
                         testing::Values(Size{"Small", 40, 30}, Size{"Exact", 700, 111},
                                         Size{"Enlarged", 70, 11}, Size{"Tall", 300, 2000},
                                         Size{"LargePhoto", 6000, 4000}),
                         [](const testing::TestParamInfo<Size>& p) {
                             return std::string(p.param.name);
                         });

struct Colours {
    const char* name;
    pelloran::test::JpegColours stored;
    std::uint8_t r, g, b;  // the flat colour painted
    std::uint8_t expectR, expectG, expectB;
};

void PrintTo(const Colours& c, std::ostream* os) {
    *os << c.name;
}

class BannerDecoderColours : public BannerDecoder, public testing::WithParamInterface<Colours> {};

// Whatever the file stores, the banner is R, G, B.
TEST_P(BannerDecoderColours, AFlatColourComesOutAsPainted) {
    const Colours& c = GetParam();
    const fs::path jpeg = file("flat.jpg");
    pelloran::test::writeJpeg(
        jpeg, 64, 48,
        [&](int, std::span<std::uint8_t> rgb) {
            for (std::size_t x = 0; x < rgb.size(); x += 3) {
                rgb[x] = c.r;
                rgb[x + 1] = c.g;
                rgb[x + 2] = c.b;
            }
        },
        c.stored);
    const RgbPicture got = decodeResampled(jpeg, bannerWidth, bannerHeight);
    EXPECT_EQ(got.warning, "");
    // First pixel, one near the middle (column 350 of row 50) and the last, number 77699 of 700 x
    // 111.
    for (const std::size_t pixel :
         {std::size_t{0}, std::size_t{bannerWidth * 50 + 350}, got.pixels.size() / 3 - 1}) {
        EXPECT_NEAR(got.pixels[3 * pixel], c.expectR, 2) << pixel;
        EXPECT_NEAR(got.pixels[3 * pixel + 1], c.expectG, 2) << pixel;
        EXPECT_NEAR(got.pixels[3 * pixel + 2], c.expectB, 2) << pixel;
    }
}

// A grey file holds one value per pixel, so all three channels must come out as the same 120; the
// CMYK file has to give back the painted colour.
INSTANTIATE_TEST_SUITE_P(
    Stored, BannerDecoderColours,
    testing::Values(Colours{"Grey", pelloran::test::JpegColours::Grey, 30, 120, 210, 120, 120, 120},
                    Colours{"AdobeCmyk", pelloran::test::JpegColours::AdobeCmyk, 200, 40, 90, 200,
                            40, 90}),
    [](const testing::TestParamInfo<Colours>& p) { return std::string(p.param.name); });

// Reads one number from the process's status. The colon in the prefix keeps a field from matching
// a longer name; stol skips the blanks before the number and stops at the unit. A field that is
// not there gives -1.
long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stol(line.substr(prefix.size()));
        }
    }
    return -1;
}

// A 100-megapixel photograph is 300 MB decoded; the banner's decoding holds a few of its rows.
TEST_F(BannerDecoder, A100MegapixelPhotoIsDecodedInBoundedMemory) {
    const fs::path jpeg = file("large.jpg");
    pelloran::test::writeJpeg(jpeg, 12'000, 8'400, [](int y, std::span<std::uint8_t> rgb) {
        pelloran::test::paintPhoto(12'000, y, rgb);
    });
    // Writing 5 resets the peak (VmHWM) to what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKiB("VmRSS");
    const long peakBefore = statusKiB("VmHWM");
    // Also catches the -1 of a field that was not found.
    ASSERT_GT(before, 0);
    ASSERT_LE(peakBefore, before + 1024) << "the peak could not be reset";

    const RgbPicture got = decodeResampled(jpeg, bannerWidth, bannerHeight);
    EXPECT_EQ(got.warning, "");
    // Peak during decoding less what was resident before it, so brief use counts even if it was
    // given back.
    const long grown = statusKiB("VmHWM") - before;
    // The limit is 32 MiB; the decoded picture would take 12,000 x 8,400 x 3 bytes, about 288 MiB,
    // and one row 36,000 bytes.
    EXPECT_LT(grown, 32 * 1024) << "KiB beyond what was resident before";
}

}  // namespace
}  // namespace gui
