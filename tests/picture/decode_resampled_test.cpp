// SPDX-License-Identifier: Apache-2.0
// The banner's decoder, which resamples each row as it is decoded, against the whole picture
// decoded at once and resampled by the plain Lanczos-3 of gui/lanczos.h, on pictures made here.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/jpeg_rows.h"
#include "picture/lanczos.h"
#include "picture/resample.h"
#include "tests/support/jpeg_picture.h"
#include "tests/support/peak_memory.h"
#include "tests/support/scratch_dir.h"

namespace picture {
namespace {

namespace fs = std::filesystem;

// The banner's size, which the program resamples every picture to.
constexpr int bannerWidth = 700;
constexpr int bannerHeight = 111;

class BannerDecoder : public testing::Test {
  protected:
    fs::path file(const std::string& name) const { return scratch_.path() / name; }

  private:
    pelloran::test::ScratchDir scratch_;
};

struct Size {
    const char* name;
    int width;
    int height;
    pelloran::test::JpegFormat format;
};

void PrintTo(const Size& s, std::ostream* os) {
    *os << s.name;
}

class BannerDecoderSizes : public BannerDecoder, public testing::WithParamInterface<Size> {};

TEST_P(BannerDecoderSizes, MatchesTheWholePictureResampledWithinOneLevel) {
    const Size& size = GetParam();
    const fs::path jpeg = file("picture.jpg");
    pelloran::test::writeJpeg(
        jpeg, size.width, size.height,
        [&](int y, std::span<std::uint8_t> rgb) { pelloran::test::paintPhoto(size.width, y, rgb); },
        size.format);

    const RgbPicture got = decodeResampled(jpeg, bannerWidth, bannerHeight);
    EXPECT_EQ(got.warning, "");
    ASSERT_EQ(got.width, bannerWidth);
    ASSERT_EQ(got.height, bannerHeight);

    const pelloran::test::DecodedJpeg whole = pelloran::test::decodeWholeJpeg(jpeg);
    const std::vector<std::uint8_t> expected =
        resampleLanczos3(whole.rgb, whole.width, whole.height, bannerWidth, bannerHeight);
    ASSERT_EQ(got.pixels.size(), expected.size());
    int worst = 0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int off = std::abs(int{got.pixels[i]} - int{expected[i]});
        if (off > worst) {
            worst = off;
            worstAt = i;
        }
    }
    EXPECT_LE(worst, 1) << "at pixel " << worstAt / 3 % bannerWidth << ","
                        << worstAt / 3 / bannerWidth << " channel " << worstAt % 3;
}

// Progressive pictures too, within the budget for their coefficients: as any decoder gives them.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BannerDecoderSizes,
    testing::Values(Size{"Small", 40, 30, {}}, Size{"Exact", 700, 111, {}},
                    Size{"Enlarged", 70, 11, {}}, Size{"Tall", 300, 2000, {}},
                    Size{"LargePhoto", 6000, 4000, {}},
                    Size{"ProgressiveSmall", 40, 30, {.progressive = true}},
                    Size{"ProgressivePhoto", 3000, 2000, {.progressive = true}},
                    Size{"ProgressiveFullColourResolution",
                         1200,
                         800,
                         {.progressive = true, .fullColourResolution = true}}),
    [](const testing::TestParamInfo<Size>& p) { return std::string(p.param.name); });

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
    pelloran::test::writeJpeg(jpeg, 64, 48,
                              [&](int, std::span<std::uint8_t> rgb) {
                                  for (std::size_t x = 0; x < rgb.size(); x += 3) {
                                      rgb[x] = c.r;
                                      rgb[x + 1] = c.g;
                                      rgb[x + 2] = c.b;
                                  }
                              },
                              {.colours = c.stored});
    const RgbPicture got = decodeResampled(jpeg, bannerWidth, bannerHeight);
    EXPECT_EQ(got.warning, "");
    for (const std::size_t pixel :
         {std::size_t{0}, std::size_t{bannerWidth * 50 + 350}, got.pixels.size() / 3 - 1}) {
        EXPECT_NEAR(got.pixels[3 * pixel], c.expectR, 2) << pixel;
        EXPECT_NEAR(got.pixels[3 * pixel + 1], c.expectG, 2) << pixel;
        EXPECT_NEAR(got.pixels[3 * pixel + 2], c.expectB, 2) << pixel;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stored, BannerDecoderColours,
    testing::Values(Colours{"Grey", pelloran::test::JpegColours::Grey, 30, 120, 210, 120, 120, 120},
                    Colours{"AdobeCmyk", pelloran::test::JpegColours::AdobeCmyk, 200, 40, 90, 200,
                            40, 90}),
    [](const testing::TestParamInfo<Colours>& p) { return std::string(p.param.name); });

// A 100-megapixel photograph is 300 MB decoded; the banner's decoding holds a few of its rows.
TEST_F(BannerDecoder, A100MegapixelPhotoIsDecodedInBoundedMemory) {
    const fs::path jpeg = file("large.jpg");
    pelloran::test::writeJpeg(jpeg, 12'000, 8'400, [](int y, std::span<std::uint8_t> rgb) {
        pelloran::test::paintPhoto(12'000, y, rgb);
    });
    RgbPicture got;
    const long grown = pelloran::test::peakGrowthKiB(
        [&] { got = decodeResampled(jpeg, bannerWidth, bannerHeight); });
    ASSERT_GE(grown, 0) << "the peak could not be reset";
    EXPECT_EQ(got.warning, "");
    EXPECT_LT(grown, 32 * 1024) << "KiB beyond what was resident before";
}

struct Refused {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::vector<const char*> named;  // what the reason must say
};

void PrintTo(const Refused& r, std::ostream* os) {
    *os << r.name;
}

class BannerDecoderRefuses : public BannerDecoder, public testing::WithParamInterface<Refused> {};

// A picture in several scans whose coefficients would not fit the budget, or whose header claims
// more than its bytes could code, is refused from its header with a reason, before libjpeg
// allocates for it: the call takes no more memory than a baseline picture's decoding does.
TEST_P(BannerDecoderRefuses, FromItsHeaderInBoundedMemory) {
    const fs::path jpeg = file("refused.jpg");
    GetParam().make(jpeg);
    std::string reason;
    const long grown = pelloran::test::peakGrowthKiB([&] {
        try {
            (void)decodeResampled(jpeg, bannerWidth, bannerHeight);
        } catch (const std::runtime_error& e) {
            reason = e.what();
        }
    });
    ASSERT_GE(grown, 0) << "the peak could not be reset";
    ASSERT_NE(reason, "") << "decoded";
    for (const char* part : GetParam().named) {
        EXPECT_NE(reason.find(part), std::string::npos) << reason;
    }
    EXPECT_LT(grown, 32 * 1024) << "KiB beyond what was resident before";
}

void progressivePhoto(const fs::path& jpeg, int width, int height,
                      pelloran::test::JpegFormat format) {
    format.progressive = true;
    pelloran::test::writeJpeg(
        jpeg, width, height,
        [width](int y, std::span<std::uint8_t> rgb) { pelloran::test::paintPhoto(width, y, rgb); },
        format);
}

// About 3 KB of a 64 x 64 picture under a frame header that claims more, 10950 x 10950 pixels
// unless told.
std::function<void(const fs::path&)> craftedHeader(pelloran::test::JpegFormat format,
                                                   int claimed = 10'950) {
    return [format, claimed](const fs::path& jpeg) {
        progressivePhoto(jpeg, 64, 64, format);
        pelloran::test::claimSize(jpeg, claimed, claimed);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BannerDecoderRefuses,
    testing::Values(
        Refused{"Progressive100Megapixels",
                [](const fs::path& jpeg) { progressivePhoto(jpeg, 12'000, 8'400, {}); },
                {"12000 x 8400 pixels", "progressive", "289 MiB", "save it as a baseline JPEG"}},
        // 513 x 512 blocks of each of four components: a block column over the budget.
        Refused{"ProgressiveCmykJustOverTheBudget",
                [](const fs::path& jpeg) {
                    progressivePhoto(jpeg, 4'104, 4'096,
                                     {.colours = pelloran::test::JpegColours::AdobeCmyk});
                },
                {"4104 x 4096 pixels", "129 MiB", "more than the 128 MiB",
                 "save it as a baseline JPEG"}},
        Refused{"CraftedHeader420",
                craftedHeader({}),
                {"10950 x 10950 pixels", "cut short or damaged"}},
        Refused{"CraftedHeader444",
                craftedHeader({.fullColourResolution = true}),
                {"10950 x 10950 pixels", "cut short or damaged"}},
        // Its 2 KB cannot code the 86400 blocks claimed, though their 11 MiB would fit the budget.
        Refused{"CraftedHeaderWithinTheBudget",
                craftedHeader({}, 1'920),
                {"1920 x 1920 pixels", "cut short or damaged"}},
        Refused{"CraftedHeaderCmyk",
                craftedHeader({.colours = pelloran::test::JpegColours::AdobeCmyk}),
                {"10950 x 10950 pixels", "cut short or damaged"}}),
    [](const testing::TestParamInfo<Refused>& p) { return std::string(p.param.name); });

// A progressive picture with a second frame header of another size further on (found by the
// fuzz target): libjpeg stops at it, and the banner keeps the first size, grey where it stopped.
TEST_F(BannerDecoder, ASecondFrameHeaderStopsTheDecodingAtTheFirstSize) {
    const RgbPicture got = decodeResampled(
        fs::path(PELLORAN_TEST_DATA) / "banner_two_frame_headers.jpg", bannerWidth, bannerHeight);
    EXPECT_EQ(got.width, bannerWidth);
    EXPECT_EQ(got.height, bannerHeight);
    EXPECT_NE(got.warning.find("two SOF markers"), std::string::npos) << got.warning;
}

// The same crafted header on a baseline picture: decoded as far as its data goes, grey beyond,
// a few rows at a time.
TEST_F(BannerDecoder, ACraftedHeaderOnABaselinePictureShowsGreyInBoundedMemory) {
    const fs::path jpeg = file("crafted.jpg");
    pelloran::test::writeJpeg(jpeg, 64, 64, [](int y, std::span<std::uint8_t> rgb) {
        pelloran::test::paintPhoto(64, y, rgb);
    });
    pelloran::test::claimSize(jpeg, 10'950, 10'950);
    RgbPicture got;
    const long grown = pelloran::test::peakGrowthKiB(
        [&] { got = decodeResampled(jpeg, bannerWidth, bannerHeight); });
    ASSERT_GE(grown, 0) << "the peak could not be reset";
    EXPECT_NE(got.warning, "");
    EXPECT_LT(grown, 32 * 1024) << "KiB beyond what was resident before";
}

}  // namespace
}  // namespace picture
