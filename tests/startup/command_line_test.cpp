// SPDX-License-Identifier: Apache-2.0
// How Qt's options are told from the rest, and which of them the launcher's own box gets.
// The programs' answers themselves are tested on the real binaries (tests/program, tests/launcher).

#include "startup/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace pelloran {
namespace {

using Words = std::vector<std::string>;

struct Split {
    const char* name;
    Words arguments;
    bool starts;              // nothing but Qt's options
    Words qtsLeavingSession;  // qtOptionsIn(arguments, {"-session"})
};

void PrintTo(const Split& s, std::ostream* os) {
    *os << s.name;
}

class CommandLineSplit : public testing::TestWithParam<Split> {};

TEST_P(CommandLineSplit, TellsQtsOptionsWithTheirValuesFromTheRest) {
    const Split& s = GetParam();
    std::ostringstream out, err;
    const std::optional<int> status =
        answerCommandLine({"probe", "1.0", "help\n"}, s.arguments, out, err);
    EXPECT_EQ(!status.has_value(), s.starts) << err.str();
    EXPECT_EQ(qtOptionsIn(s.arguments, {"-session"}), s.qtsLeavingSession);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    testing::Values(
        Split{"None", {}, true, {}},
        Split{"ValuesAndFlags",
              {"-platform", "xcb", "-session", "1_2", "-reverse", "--style=Fusion", "-name", "n"},
              true,
              {"-platform", "xcb", "-reverse", "--style=Fusion", "-name", "n"}},
        // Qt takes the word after an option that needs a value as its value, whatever it is.
        Split{"AValueThatLooksLikeAnOption",
              {"-qwindowtitle", "--help"},
              true,
              {"-qwindowtitle", "--help"}},
        Split{"SessionWithTwoDashes", {"--session", "x", "-nograb"}, true, {"-nograb"}},
        Split{"NotQtsAmongQts",
              {"-display", ":1", "file.txt", "-widgetcount"},
              false,
              {"-display", ":1", "-widgetcount"}},
        // "=" only where Qt reads it so.
        Split{"EqualsWhereQtTakesNone", {"-platform=offscreen"}, false, {}},
        Split{"APrefixOfAnOption", {"-styles", "x"}, false, {}}),
    [](const testing::TestParamInfo<Split>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pelloran
