// SPDX-License-Identifier: Apache-2.0
// The status line's reading of a run over v2 for readings the window tests do not meet: a
// reading that lacks figures, the reset day's two readings, and the near-cap threshold.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "stream/usage_words.h"

namespace pelloran {
namespace {

using twitter::ProjectUsage;

struct WordsRow {
    std::string name;
    twitter::ReadCounts run;
    std::optional<ProjectUsage> project;
    std::string line;
};

void PrintTo(const WordsRow& row, std::ostream* os) {
    *os << row.name;
}

class ReadingLine : public testing::TestWithParam<WordsRow> {};

TEST_P(ReadingLine, SaysWhatIsKnown) {
    EXPECT_EQ(readingLine(GetParam().run, GetParam().project).toStdString(), GetParam().line);
}

const std::string dot = " \u00B7 ";

INSTANTIATE_TEST_SUITE_P(
    Readings, ReadingLine,
    testing::Values(
        WordsRow{"NoReadingYet",
                 {1234, 980},
                 std::nullopt,
                 "API v2: 1,234 posts read in this run" + dot + "980 accounts read in this run"},
        WordsRow{"OnlyTheCap",
                 {0, 0},
                 ProjectUsage{std::nullopt, 10'000'000, std::nullopt},
                 "API v2: 0 posts read in this run" + dot +
                     "the project may read 10,000,000 posts a cycle" + dot +
                     "0 accounts read in this run"},
        WordsRow{"OnlyTheUsage",
                 {1, 1},
                 ProjectUsage{1'903'442, std::nullopt, 0},
                 "API v2: 1 post read in this run" + dot +
                     "the project has read 1,903,442 posts this cycle" + dot +
                     "1 account read in this run" + dot + "the cap resets within a day"},
        WordsRow{"TheTwelfth",
                 {2, 2},
                 ProjectUsage{5, 100, 12},
                 "API v2: 2 posts read in this run" + dot +
                     "the project has read 5 of 100 posts this cycle" + dot +
                     "2 accounts read in this run" + dot +
                     "the cap resets on the 12th of the month or in 12 days"},
        WordsRow{"TheTwentySecond",
                 {2, 2},
                 ProjectUsage{5, 100, 22},
                 "API v2: 2 posts read in this run" + dot +
                     "the project has read 5 of 100 posts this cycle" + dot +
                     "2 accounts read in this run" + dot +
                     "the cap resets on the 22nd of the month or in 22 days"},
        WordsRow{"JustUnderNinetyPercent",
                 {2, 2},
                 ProjectUsage{1'799'999, 2'000'000, 3},
                 "API v2: 2 posts read in this run" + dot +
                     "the project has read 1,799,999 of 2,000,000 posts this cycle" + dot +
                     "2 accounts read in this run" + dot +
                     "the cap resets on the 3rd of the month or in 3 days"},
        WordsRow{"NinetyPercent",
                 {2, 2},
                 ProjectUsage{1'800'000, 2'000'000, std::nullopt},
                 "the project has read 90% of this cycle's 2,000,000 posts; at the cap the "
                 "service refuses every request until it resets" +
                     dot + "API v2: 2 posts read in this run" + dot +
                     "the project has read 1,800,000 of 2,000,000 posts this cycle" + dot +
                     "2 accounts read in this run"},
        WordsRow{"PastTheCap",
                 {0, 0},
                 ProjectUsage{2'100'000, 2'000'000, std::nullopt},
                 "the project has read 105% of this cycle's 2,000,000 posts; at the cap the "
                 "service refuses every request until it resets" +
                     dot + "API v2: 0 posts read in this run" + dot +
                     "the project has read 2,100,000 of 2,000,000 posts this cycle" + dot +
                     "0 accounts read in this run"},
        WordsRow{"ACapOfNothing",
                 {0, 0},
                 ProjectUsage{0, 0, std::nullopt},
                 "API v2: 0 posts read in this run" + dot +
                     "the project has read 0 of 0 posts this cycle" + dot +
                     "0 accounts read in this run"}),
    [](const testing::TestParamInfo<WordsRow>& row) { return row.param.name; });

}  // namespace
}  // namespace pelloran
