// SPDX-License-Identifier: Apache-2.0
#pragma once

// tests/data/report/fixture.csv, a small record file, and what the report must read in it: five
// records with ids of known times (one too old to carry a time), escapes of every kind, a record
// with CR LF lines, a line that is no record and a torn tail.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "report/stored_record.h"
#include "tests/stream/files.h"

namespace report::test {

inline const std::filesystem::path kFixture =
    std::filesystem::path(PELLORAN_TEST_DATA) / "report" / "fixture.csv";

struct FixtureRecord {
    const char* user;
    const char* rawText;
    const char* id;
    Sentiment sentiment;
    const char* createdAt;  // "" for no time
    const char* text;       // decoded
};

inline const std::array<FixtureRecord, 5> kFixtureRecords = {{
    {"marenholt", "Snow all morning and the #Pelloran demo still ran. Great day!\"",
     "1371113911079665671", Sentiment::positive, "2021-03-14T15:00:05.123Z",
     "Snow all morning and the #Pelloran demo still ran. Great day!"},
    {"jorn_k",
     R"(caf\u00e9 at 9 \ud83d\ude05 \u2019twas \"fine\" \/ ok \\ done\nbye #pelloran #caf\u00e9")",
     "1371114057364410371", Sentiment::negative, "2021-03-14T15:00:40.000Z",
     "caf\u00e9 at 9 \U0001F605 \u2019twas \"fine\" / ok \\ done\nbye #pelloran #caf\u00e9"},
    {"sigrid_n", R"(lone \ud83d surrogate, with a comma and \"quotes\"")", "1371114644562771969",
     Sentiment::neutral, "2021-03-14T15:02:59.999Z",
     "lone \uFFFD surrogate, with a comma and \"quotes\""},
    {"aleks", "fish &amp; chips &lt;3\"", "20", Sentiment::positive, "", "fish & chips <3"},
    {"marenholt", R"(she said \"go\"")", "1371114896225206272", Sentiment::positive,
     "2021-03-14T15:04:00.000Z", "she said \"go\""},
}};

inline constexpr std::uint64_t kFixtureSkipped = 1;
// "Twitter Username: jorn_k\nTweet: cut off here\"\nLink: https://twitter.com/jorn_k/status/13"
inline constexpr std::uint64_t kFixtureTorn = 25 + 21 + 42;

inline std::string fileBytes(const std::filesystem::path& path) {
    return pelloran::test::readBytes(path.string()).value_or("");
}

}  // namespace report::test
