// SPDX-License-Identifier: Apache-2.0
// The record reader: the fixture however the reads cut it, and a table of files' ends judged as
// the stream judges them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/record_reader.h"
#include "tests/report/report_fixture.h"

namespace report {
namespace {

struct Read {
    std::string user, rawText, link, id;
    Sentiment sentiment;
    bool operator==(const Read&) const = default;
};

struct Outcome {
    std::vector<Read> records;
    std::uint64_t skipped = 0;
    std::uint64_t torn = 0;
};

Outcome readAll(const std::vector<std::string>& pieces) {
    Outcome outcome;
    RecordReader reader([&](const StoredRecord& r) {
        outcome.records.push_back({std::string(r.user), std::string(r.rawText), std::string(r.link),
                                   std::string(r.statusId), r.sentiment});
    });
    for (const std::string& piece : pieces) {
        reader.feed(piece);
    }
    reader.endOfData();
    EXPECT_EQ(reader.records(), outcome.records.size());
    outcome.skipped = reader.skippedLines();
    outcome.torn = reader.tornBytes();
    return outcome;
}

// The text cut into pieces of `size` bytes.
std::vector<std::string> piecesOf(const std::string& text, std::size_t size) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < text.size(); at += size) {
        pieces.push_back(text.substr(at, size));
    }
    return pieces;
}

TEST(RecordReaderFixture, ReadsEveryRecordHoweverTheReadsCutIt) {
    const std::string file = test::fileBytes(test::kFixture);
    for (const std::size_t size :
         {file.size(), std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}}) {
        SCOPED_TRACE("pieces of " + std::to_string(size));
        const Outcome outcome = readAll(piecesOf(file, size));
        ASSERT_EQ(outcome.records.size(), test::kFixtureRecords.size());
        for (std::size_t i = 0; i < outcome.records.size(); ++i) {
            const test::FixtureRecord& want = test::kFixtureRecords[i];
            EXPECT_EQ(outcome.records[i],
                      (Read{want.user, want.rawText,
                            std::string("https://twitter.com/") + want.user + "/status/" + want.id,
                            want.id, want.sentiment}));
        }
        EXPECT_EQ(outcome.skipped, test::kFixtureSkipped);
        EXPECT_EQ(outcome.torn, test::kFixtureTorn);
    }
}

std::string record(const std::string& user, const std::string& id, const char* classLine,
                   const char* eol = "\n") {
    return "Twitter Username: " + user + eol + "Tweet: hi there\"" + eol +
           "Link: https://twitter.com/" + user + "/status/" + id + eol + classLine + eol + eol +
           eol;
}

const std::string kWhole = record("al", "42", "Sentiment: Neutral");

// `text` up to the end of the first `marker` in it.
std::string upTo(const std::string& text, const std::string& marker) {
    return text.substr(0, text.find(marker) + marker.size());
}

struct EndCase {
    const char* name;
    std::string file;
    std::size_t records;
    std::uint64_t skipped;
    std::uint64_t torn;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordReaderEnds : public testing::TestWithParam<EndCase> {};

TEST_P(RecordReaderEnds, CountsWhatTheEndHolds) {
    const EndCase& c = GetParam();
    for (const std::size_t size : {c.file.size() + 1, std::size_t{1}, std::size_t{5}}) {
        SCOPED_TRACE("pieces of " + std::to_string(size));
        const Outcome outcome = readAll(piecesOf(c.file, size));
        EXPECT_EQ(outcome.records.size(), c.records);
        EXPECT_EQ(outcome.skipped, c.skipped);
        EXPECT_EQ(outcome.torn, c.torn);
    }
}

const std::string kWholeCrLf = record("al", "42", "Sentiment: Neutral", "\r\n");
const std::string kCutAtNeu =
    "Twitter Username: bo\nTweet: x\"\nLink: https://twitter.com/bo/status/7\n"
    "Sentiment: Neu";

INSTANTIATE_TEST_SUITE_P(
    Table, RecordReaderEnds,
    testing::Values(
        EndCase{"empty", "", 0, 0, 0}, EndCase{"one whole record", kWhole, 1, 0, 0},
        EndCase{"whole records with CR LF lines", kWholeCrLf + kWholeCrLf, 2, 0, 0},
        EndCase{"a last record without its two empty lines is completed",
                kWhole + upTo(record("bo", "7", "Sentiment: Postive"), "Postive\n"), 2, 0, 0},
        EndCase{"a last record without the end of its class line is completed",
                kWhole + upTo(record("bo", "7", "Sentiment: Postive"), "Postive"), 2, 0, 0},
        EndCase{"the same with CR LF lines, cut after the class line's CR",
                kWholeCrLf + upTo(record("bo", "7", "Sentiment: Postive", "\r\n"), "Postive\r"), 2,
                0, 0},
        EndCase{"a last record that stops inside its class word is cut", kWhole + kCutAtNeu, 1, 0,
                kCutAtNeu.size()},
        EndCase{"a last record that stops inside a character of its tweet is cut",
                kWhole + "Twitter Username: bo\nTweet: caf\xC3", 1, 0, 32},
        EndCase{"a record cut short after a line that is no record is no record",
                kWhole + "no record\n" + kCutAtNeu, 1, 5, 0},
        EndCase{"a line that is no record after the last one, with its line end",
                kWhole + "no record\n", 1, 1, 0},
        EndCase{"a line that is no record after the last one, without it", kWhole + "no record", 1,
                1, 0},
        EndCase{"a third empty line after a record", kWhole + "\n" + kWhole, 2, 1, 0},
        EndCase{"records without their empty lines still count",
                kWhole.substr(0, kWhole.size() - 2) + kWhole.substr(0, kWhole.size() - 1) + kWhole,
                3, 0, 0},
        EndCase{"a link to another user's post breaks the record",
                "Twitter Username: al\nTweet: x\"\nLink: https://twitter.com/bo/status/1\n"
                "Sentiment: Neutral\n\n\n" +
                    kWhole,
                1, 6, 0},
        EndCase{"a link without an id breaks the record",
                "Twitter Username: al\nTweet: x\"\nLink: https://twitter.com/al/status/\n"
                "Sentiment: Neutral\n\n\n" +
                    kWhole,
                1, 6, 0},
        EndCase{"a user line without a name is no record",
                "Twitter Username: \nTweet: x\"\n" + kWhole, 1, 2, 0},
        EndCase{
            "a tweet line longer than any tweet is no record",
            "Twitter Username: al\nTweet: " + std::string(kLongestLine + 10, 'x') + "\n" + kWhole,
            1, 2, 0},
        EndCase{"a class line of another word breaks the record",
                "Twitter Username: al\nTweet: x\"\nLink: https://twitter.com/al/status/1\n"
                "Sentiment: Positive\n\n\n" +
                    kWhole,
                1, 6, 0},
        EndCase{"a record begun again: the first start is skipped",
                "Twitter Username: al\nTweet: x\"\n" + kWhole, 1, 2, 0}));

TEST(RecordReaderFollowing, ARecordCompletedAtAPauseIsCountedOnce) {
    const std::string last = record("bo", "7", "Sentiment: Postive");
    std::vector<Read> seen;
    RecordReader reader([&](const StoredRecord& r) {
        seen.push_back({std::string(r.user), {}, {}, std::string(r.statusId), r.sentiment});
    });
    reader.feed(kWhole + last.substr(0, last.size() - 3));  // its class line's end to come
    reader.endOfData();
    EXPECT_EQ(reader.records(), 2u);
    reader.feed(last.substr(last.size() - 3));
    reader.endOfData();
    EXPECT_EQ(reader.records(), 2u);
    EXPECT_EQ(reader.skippedLines(), 0u);
    reader.feed(kWhole);
    reader.endOfData();
    EXPECT_EQ(reader.records(), 3u);
    EXPECT_EQ(reader.skippedLines(), 0u);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(RecordReaderFollowing, ATornEndIsReadWithWhatFollows) {
    const std::string next = record("bo", "7", "Sentiment: Negative");
    RecordReader reader([](const StoredRecord&) {});
    reader.feed(kWhole + next.substr(0, 30));
    reader.endOfData();
    EXPECT_EQ(reader.records(), 1u);
    EXPECT_EQ(reader.tornBytes(), 30u);
    reader.feed(next.substr(30));
    reader.endOfData();
    EXPECT_EQ(reader.records(), 2u);
    EXPECT_EQ(reader.tornBytes(), 0u);
    EXPECT_EQ(reader.skippedLines(), 0u);
}

}  // namespace
}  // namespace report
