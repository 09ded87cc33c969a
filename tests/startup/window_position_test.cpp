// SPDX-License-Identifier: Apache-2.0
#include "startup/window_position.h"

#include <gtest/gtest.h>

namespace pelloran {
namespace {

struct Screen {
    int width, height;
    TopLeft topLeft;
};

void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

class CentredTopLeft : public testing::TestWithParam<Screen> {};

// Halves are exact, then truncated toward zero: odd screens and negative results included.
TEST_P(CentredTopLeft, TruncatesTowardZero) {
    const Screen s = GetParam();
    const TopLeft got = centredTopLeft(s.width, s.height);
    EXPECT_EQ(got.x, s.topLeft.x);
    EXPECT_EQ(got.y, s.topLeft.y);
}

INSTANTIATE_TEST_SUITE_P(Screens, CentredTopLeft,
                         testing::Values(Screen{1366, 768, {333, 59}}, Screen{1365, 767, {332, 58}},
                                         Screen{640, 480, {-30, -85}},
                                         Screen{639, 479, {-30, -85}}));

}  // namespace
}  // namespace pelloran
