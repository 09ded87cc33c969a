// SPDX-License-Identifier: Apache-2.0
// The top accounts and hashtags: exact while the names fit, bounded and still right about the
// frequent ones when they do not, and hashtags found as the service finds them.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "report/hashtags.h"
#include "report/top_counts.h"

namespace report {
namespace {

std::vector<std::pair<std::string, std::uint64_t>> named(const std::vector<TopEntry>& top) {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    for (const TopEntry& e : top) {
        out.emplace_back(e.name, e.count);
    }
    return out;
}

TEST(TopCounts, CountsExactlyWhileTheNamesFit) {
    TopCounts counts(8);
    for (const char* name : {"b", "a", "c", "a", "b", "a", "d"}) {
        counts.add(name);
    }
    EXPECT_EQ(named(counts.top(3)),
              (std::vector<std::pair<std::string, std::uint64_t>>{{"a", 3}, {"b", 2}, {"c", 1}}));
    for (const TopEntry& e : counts.top(10)) {
        EXPECT_EQ(e.overstated, 0u) << e.name;
    }
    EXPECT_EQ(counts.top(10).size(), 4u);
}

TEST(TopCounts, KeepsTheFrequentNamesAmongManyThatAreNot) {
    // 200,000 names seen once each, in among three seen often: far more names than it keeps.
    TopCounts counts(1000);
    const std::vector<std::pair<std::string, std::uint64_t>> frequent = {
        {"often", 3000}, {"regular", 2000}, {"sometimes", 1000}};
    std::vector<std::uint64_t> added(frequent.size());
    for (int i = 0; i < 200'000; ++i) {
        counts.add("once" + std::to_string(i));
        for (std::size_t f = 0; f < frequent.size(); ++f) {
            if (i % (200'000 / static_cast<int>(frequent[f].second)) == 0) {
                counts.add(frequent[f].first);
                ++added[f];
            }
        }
    }
    const std::vector<TopEntry> top = counts.top(3);
    ASSERT_EQ(top.size(), 3u);
    for (std::size_t f = 0; f < frequent.size(); ++f) {
        EXPECT_EQ(top[f].name, frequent[f].first);
        EXPECT_GE(top[f].count, added[f]);
        EXPECT_LE(top[f].count - top[f].overstated, added[f]);
    }
    EXPECT_LE(counts.top(1'000'000).size(), 1000u);  // no more names kept than its capacity
}

TEST(TopCounts, EveryCountIsRightWithinWhatItMayOverstate) {
    // Skewed streams of names, many more of them than are kept: the summary's promises, checked
    // against exact counts, after every add.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        TopCounts counts(50);
        std::map<std::string, std::uint64_t> exact;
        std::uint64_t state = seed;
        for (int i = 0; i < 5000; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            const std::uint64_t r = state >> 33;
            std::string name = "n";
            name += std::to_string(r % 7 == 0 ? r % 5 : r % 400);
            counts.add(name);
            ++exact[name];
            if (i % 97 != 0) {
                continue;
            }
            const std::vector<TopEntry> all = counts.top(1000);
            std::uint64_t total = 0;
            for (const TopEntry& e : all) {
                total += e.count;
                EXPECT_GE(e.count, exact[e.name]) << e.name;
                EXPECT_LE(e.count - e.overstated, exact[e.name]) << e.name;
            }
            EXPECT_EQ(total, static_cast<std::uint64_t>(i + 1));  // every add counted once
            EXPECT_TRUE(std::is_sorted(
                all.begin(), all.end(),
                [](const TopEntry& a, const TopEntry& b) { return a.count > b.count; }));
        }
    }
}

TEST(TopCounts, CutsNamesLongerThanAnyPostsOnACharacterBoundary) {
    TopCounts counts;
    const std::string longName = std::string(kLongestName - 1, 'x') + "\xC3\xA9" + "tail";
    counts.add(longName);
    counts.add(std::string(kLongestName - 1, 'x') + "\xC3\xA9" + "other tail");
    const std::vector<TopEntry> top = counts.top(2);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].name, std::string(kLongestName - 1, 'x'));
    EXPECT_EQ(top[0].count, 2u);
}

struct Tags {
    const char* text;
    std::vector<std::string> tags;
};

class Hashtags : public testing::TestWithParam<Tags> {};

TEST_P(Hashtags, AreFoundAsTheServiceFindsThem) {
    std::vector<std::string> found;
    std::string scratch;
    forEachHashtag(GetParam().text, scratch,
                   [&](std::string_view tag) { found.emplace_back(tag); });
    EXPECT_EQ(found, GetParam().tags) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Hashtags,
    testing::Values(Tags{"#Pelloran demo", {"pelloran"}}, Tags{"go #one, #two!", {"one", "two"}},
                    Tags{"(#tag) [#b]", {"tag", "b"}}, Tags{"#a_b-c", {"a_b"}},
                    Tags{"#123 #4x", {"4x"}}, Tags{"mail a#b c", {}}, Tags{"&#39; x", {}},
                    Tags{"# alone #", {}}, Tags{"#a#b", {"a"}},
                    Tags{"#caf\xC3\xA9! #\xC3\x89t\xC3\xA9", {"caf\xC3\xA9", "\xC3\x89t\xC3\xA9"}},
                    Tags{"#\xE6\x97\xA5\xE6\x9C\xAC", {"\xE6\x97\xA5\xE6\x9C\xAC"}},
                    Tags{"#tag\xF0\x9F\x98\x80 #x\xE2\x80\x99s", {"tag", "x"}},
                    Tags{"\xC3\xA9#no", {}}, Tags{"line\n#next", {"next"}}));

}  // namespace
}  // namespace report
