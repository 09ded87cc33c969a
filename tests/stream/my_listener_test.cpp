// SPDX-License-Identifier: Apache-2.0
#include "stream/my_listener.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/state.h"
#include "tests/stream/files.h"
#include "tests/stream/stream_state.h"
#include "tests/support/console_recorder.h"
#include "tests/support/file_size_limit.h"

namespace pelloran {
namespace {

using test::readBytes;
using test::record;
using test::statusMessage;
using test::StreamState;

MyListener::Scorer fixed(double polarity) {
    return [polarity](std::string_view) { return polarity; };
}

class Listener : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        test::resetCounters();
        test::resetDisplays();
        base_ = dir_.path().toStdString() + "/out";
        filename.set(base_);
    }
    void TearDown() override { filename.clear(); }

    // A listener whose window changes and failures for the user are kept here, as the window's
    // side would get them.
    MyListener listener(MyListener::Scorer scorer) {
        return MyListener(
            std::move(scorer),
            [this](WindowChanges changes) {
                std::lock_guard lock(mutex_);
                handed_.push_back(std::move(changes));
            },
            [this](std::string report) {
                std::lock_guard lock(mutex_);
                told_.push_back(std::move(report));
            },
            [this](std::string report) {
                std::lock_guard lock(mutex_);
                mended_.push_back(std::move(report));
            });
    }
    std::vector<std::string> mended() {
        std::lock_guard lock(mutex_);
        return mended_;
    }
    std::vector<std::string> told() {
        std::lock_guard lock(mutex_);
        return told_;
    }
    std::shared_ptr<MyListener> sharedListener(MyListener::Scorer scorer) {
        return std::make_shared<MyListener>(listener(std::move(scorer)));
    }

    // Carries out, as the GUI thread would, every change handed over so far, in order.
    void showHanded() {
        std::lock_guard lock(mutex_);
        for (const WindowChanges& c : handed_) {
            showChanges(c);
        }
        shownCount_ += handed_.size();
        handed_.clear();
    }

    // Hands one message over as the stream's thread would, then shows its changes.
    std::optional<bool> deliver(MyListener& l, std::string_view raw) {
        auto answer = l.on_data(raw);
        showHanded();
        return answer;
    }

    std::string csv() const { return base_ + ".csv"; }

    QTemporaryDir dir_;
    test::ConsoleRecorder console_;
    std::string base_;
    std::mutex mutex_;
    std::vector<WindowChanges> handed_;
    std::vector<std::string> told_;
    std::vector<std::string> mended_;
    std::size_t shownCount_ = 0;
};

struct ClassCase {
    const char* name;
    double polarity;
    const char* classLine;
    StreamState expected;
};

void PrintTo(const ClassCase& row, std::ostream* os) {
    *os << row.name;
}

class ListenerClass : public Listener, public testing::WithParamInterface<ClassCase> {};

TEST_P(ListenerClass, StoresCountsAndShowsTheRecord) {
    const ClassCase& c = GetParam();
    MyListener l = listener(fixed(c.polarity));

    EXPECT_EQ(deliver(l, statusMessage("Hi there", "al", "42")), std::optional(true));

    EXPECT_EQ(readBytes(csv()), record("Hi there", "al", "42", c.classLine));
    EXPECT_EQ(StreamState::now(), c.expected);
    EXPECT_EQ(console_.out(), std::vector<std::string>{"al\nHi there\""});
}

StreamState stored(std::uint64_t pos, std::uint64_t neu, std::uint64_t neg, const char* positive,
                   const char* neutral, const char* negative) {
    return {1, pos, neu, neg, "Tweets saved: 1", positive, neutral, negative, "Hi there\"", 1};
}

INSTANTIATE_TEST_SUITE_P(
    Sentiment, ListenerClass,
    testing::Values(
        ClassCase{"Positive", 0.25, "Postive", stored(1, 0, 0, "Positive : 1", "", "")},
        ClassCase{"ExactlyZeroIsNeutral", 0.0, "Neutral", stored(0, 1, 0, "", "Neutral : 1", "")},
        ClassCase{"Negative", -1e-9, "Negative", stored(0, 0, 1, "", "", "Negative : 1")}),
    [](const testing::TestParamInfo<ClassCase>& row) { return std::string(row.param.name); });

TEST_F(Listener, AppendsToWhatTheFileHoldsAndCountsOn) {
    test::writeBytes(csv(), "kept\r\n");
    tweet_count = 99;
    sentimentNeg = 6;
    MyListener l = listener(fixed(-0.5));

    EXPECT_EQ(deliver(l, statusMessage(R"(a \"b\" \u00e9\n)", "cd", "7")), std::optional(true));
    EXPECT_EQ(deliver(l, statusMessage("two", "ef", "8")), std::optional(true));

    EXPECT_EQ(readBytes(csv()), "kept\r\n" + record(R"(a \"b\" \u00e9\n)", "cd", "7", "Negative") +
                                    record("two", "ef", "8", "Negative"));
    const StreamState s = StreamState::now();
    EXPECT_EQ(s.total, 101u);
    EXPECT_EQ(s.tweets, "Tweets saved: 101");
    EXPECT_EQ(s.negative, "Negative : 8");
    EXPECT_EQ(s.display, "two\"");
    EXPECT_EQ(s.bar, 101);  // the value reads back above the bar's range
}

TEST_F(Listener, EachMessageUsesTheDestinationCurrentThen) {
    MyListener l = listener(fixed(1));
    EXPECT_EQ(deliver(l, statusMessage("one", "a", "1")), std::optional(true));
    std::filesystem::remove(csv());  // created again by the next message
    EXPECT_EQ(deliver(l, statusMessage("two", "b", "2")), std::optional(true));
    filename.set(base_ + "2");
    EXPECT_EQ(deliver(l, statusMessage("three", "c", "3")), std::optional(true));

    EXPECT_EQ(readBytes(csv()), record("two", "b", "2", "Postive"));
    EXPECT_EQ(readBytes(base_ + "2.csv"), record("three", "c", "3", "Postive"));
    EXPECT_EQ(StreamState::now().positive, "Positive : 3");
}

// A failure writes the error line and nothing else; what the earlier steps did stays done. From
// the record file on, the same description also goes to the window.
struct FailureCase {
    const char* name;
    std::function<void(const std::string& dir)> prepare;  // arranges the record file's place
    std::string message;
    MyListener::Scorer scorer;
    std::optional<std::string> fileAfter;  // nullopt: the record file does not exist
    StreamState expected;
    const char* reason;     // part of the error line
    bool notAFile = false;  // the record file's name is a directory or a device
    bool toldUser = true;   // a failure the window shows (not a message without the fields)
};

void PrintTo(const FailureCase& row, std::ostream* os) {
    *os << row.name;
}

class ListenerFailure : public Listener, public testing::WithParamInterface<FailureCase> {};

TEST_P(ListenerFailure, WritesOnlyTheErrorLine) {
    const FailureCase& c = GetParam();
    if (c.prepare) {
        c.prepare(dir_.path().toStdString());
    }
    MyListener l = listener(c.scorer);

    EXPECT_EQ(deliver(l, c.message), std::nullopt);

    if (!c.notAFile) {
        EXPECT_EQ(readBytes(csv()), c.fileAfter);
    }
    EXPECT_EQ(StreamState::now(), c.expected);
    const std::vector<std::string> out = console_.out();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].rfind("Error on_data: ", 0), 0u) << out[0];
    EXPECT_NE(out[0].find(c.reason), std::string::npos) << out[0];
    if (c.toldUser) {
        EXPECT_EQ(told(), std::vector<std::string>{out[0].substr(15)});
    } else {
        EXPECT_TRUE(told().empty());
    }
}

const StreamState untouched{0, 0, 0, 0, "", "", "", "", "", 5};
const StreamState countedAsPositiveOnly{0, 1, 0, 0, "", "Positive : 1", "", "", "", 5};

INSTANTIATE_TEST_SUITE_P(
    Paths, ListenerFailure,
    testing::Values(
        FailureCase{"NoticeHasNoText",
                    {},
                    R"({"limit":{"track":3,"timestamp_ms":"1"}})",
                    fixed(1),
                    std::nullopt,
                    untouched,
                    R"(,"text":")",
                    false,
                    false},
        FailureCase{"NoScreenName",
                    {},
                    R"({"a":1,"text":"x","source":1,"id":2,"id_str":"2"})",
                    fixed(1),
                    std::nullopt,
                    untouched,
                    R"(,"screen_name":")",
                    false,
                    false},
        FailureCase{
            "NoId",
            {},
            R"({"id":2,"text":"x","source":1,"user":{"a":1,"screen_name":"s","location":1}})",
            fixed(1),
            std::nullopt,
            untouched,
            R"(,"id":)",
            false,
            false},
        FailureCase{
            "RecordFileIsADirectory",
            [](const std::string& dir) { std::filesystem::create_directory(dir + "/out.csv"); },
            statusMessage("x", "a", "1"), fixed(1), std::nullopt, untouched, "out.csv", true},
        FailureCase{"RecordFileInMissingFolder",
                    [](const std::string& dir) { filename.set(dir + "/gone/out"); },
                    statusMessage("x", "a", "1"), fixed(1), std::nullopt, untouched,
                    "gone/out.csv"},
        // A place nobody may create a file in, even with every permission.
        FailureCase{"RecordFileNotWritable",
                    [](const std::string&) { filename.set("/sys/pelloran_out"); },
                    statusMessage("x", "a", "1"), fixed(1), std::nullopt, untouched,
                    "Permission denied", true},
        // The record file was opened first, so it exists, empty.
        FailureCase{"AnalyserFails",
                    {},
                    statusMessage("x", "a", "1"),
                    [](std::string_view) -> double { throw std::runtime_error("no lexicon"); },
                    std::string(),
                    untouched,
                    "no lexicon"},
        // The class count shows already; the total, the tweet and the console do not.
        FailureCase{"WriteFails",
                    [](const std::string& dir) {
                        std::filesystem::create_symlink("/dev/full", dir + "/out.csv");
                    },
                    statusMessage("x", "a", "1"), fixed(1), std::string(), countedAsPositiveOnly,
                    "out.csv", true},
        FailureCase{"TextFileCannotHold",
                    {},
                    statusMessage("caf\xC3\x28", "a", "1"),
                    fixed(1),
                    std::string(),
                    countedAsPositiveOnly,
                    "UTF-8"}),
    [](const testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

// A stream whose every message fails alike (its record file a directory) tells the window once;
// another failure, or the same one after a stored record, is told again. Notices in between are
// no failure to tell.
TEST_F(Listener, AFailureOnEveryMessageIsToldOnce) {
    MyListener l = listener(fixed(1));
    std::filesystem::create_directory(csv());
    for (int i = 0; i < 5; ++i) {
        deliver(l, statusMessage("x", "a", std::to_string(i)));
        deliver(l, R"({"limit":{"track":3,"timestamp_ms":"1"}})");
    }
    ASSERT_EQ(told().size(), 1u);
    EXPECT_NE(told()[0].find("out.csv"), std::string::npos) << told()[0];

    filename.set(base_ + "/missing/folder");
    deliver(l, statusMessage("x", "a", "6"));
    deliver(l, statusMessage("x", "a", "7"));
    ASSERT_EQ(told().size(), 2u);
    EXPECT_NE(told()[1].find("missing/folder.csv"), std::string::npos) << told()[1];

    filename.set(base_ + "ok");
    EXPECT_EQ(deliver(l, statusMessage("x", "a", "8")), std::optional(true));
    filename.set(base_);
    deliver(l, statusMessage("x", "a", "9"));
    EXPECT_EQ(told().size(), 3u);
    EXPECT_EQ(told()[2], told()[0]);
    EXPECT_EQ(console_.out().size(), 14u);  // every failing message still has its error line
}

// A write cut short part-way (here by the file size limit) leaves none of the record behind, and
// the next record starts where the file ended before.
TEST_F(Listener, WriteCutShortLeavesNoPieceOfTheRecord) {
    test::writeBytes(csv(), "kept\n");
    MyListener l = listener(fixed(1));
    std::optional<bool> answer;
    {
        const test::ScopedFileSizeLimit limit(20);
        answer = deliver(l, statusMessage("cut", "a", "1"));
    }

    EXPECT_EQ(answer, std::nullopt);
    EXPECT_EQ(readBytes(csv()), "kept\n");
    EXPECT_EQ(deliver(l, statusMessage("whole", "b", "2")), std::optional(true));
    EXPECT_EQ(readBytes(csv()), "kept\n" + record("whole", "b", "2", "Postive"));
    EXPECT_EQ(StreamState::now().positive, "Positive : 2");
    EXPECT_EQ(StreamState::now().tweets, "Tweets saved: 1");
}

// A record file that a killed run left ending inside a record: the first record of the next Run
// cuts it back to its last whole record, says so once (standard error and the window), and the
// records before stay.
struct TornCase {
    const char* name;
    std::string before;  // what the file holds before the torn record
    std::string torn;    // the start of a record that its run did not finish
};

void PrintTo(const TornCase& row, std::ostream* os) {
    *os << row.name;
}

class ListenerTornRecord : public Listener, public testing::WithParamInterface<TornCase> {};

TEST_P(ListenerTornRecord, FirstRecordOfARunCutsItOffOnce) {
    const TornCase& c = GetParam();
    test::writeBytes(csv(), c.before + c.torn);
    MyListener l = listener(fixed(1));

    EXPECT_EQ(deliver(l, statusMessage("one", "a", "1")), std::optional(true));
    EXPECT_EQ(deliver(l, statusMessage("two", "b", "2")), std::optional(true));

    EXPECT_EQ(readBytes(csv()),
              c.before + record("one", "a", "1", "Postive") + record("two", "b", "2", "Postive"));
    const std::string report =
        "the record file " + csv() +
        " ended inside a record, left by a run that was stopped: " + std::to_string(c.torn.size()) +
        " bytes cut off, back to its last whole record";
    EXPECT_EQ(mended(), std::vector<std::string>{report});
    EXPECT_EQ(console_.err(), std::vector<std::string>{"Pelloran failure: " + report});
    EXPECT_TRUE(told().empty());
}

// Escapes, a character of two bytes and one of four in the tweet, as the service sends them.
const std::string earlier = record(R"(caf\u00e9 \"x\" \ud83d\ude05)", "al", "41", "Neutral") +
                            record("hi \xC3\xA9 \xF0\x9F\x98\x85", "al", "42", "Negative");
const std::string tornRecord =
    record("caf\xC3\xA9 \\\"so\\\" \xF0\x9F\x98\x85 end", "bo", "77", "Negative");

// The torn record up to just after `text`'s first occurrence in it.
std::string tornAfter(std::string_view text, std::size_t extra = 0) {
    const std::size_t at = tornRecord.find(text);
    return tornRecord.substr(0, at + text.size() + extra);
}

std::string crLf(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Kills, ListenerTornRecord,
    testing::Values(TornCase{"InTheUserLabel", earlier, tornAfter("Twitter Use")},
                    TornCase{"AfterTheUserLabel", earlier, tornAfter("Username: ")},
                    TornCase{"JustTheUserLine", earlier, tornAfter("Username: bo")},
                    TornCase{"AfterTheUserLine", earlier, tornAfter("Username: bo\n")},
                    TornCase{"InTheTweet", earlier, tornAfter("Tweet: caf")},
                    TornCase{"InsideATwoByteCharacter", earlier, tornAfter("caf\xC3")},
                    TornCase{"InsideAFourByteCharacter", earlier, tornAfter("\xF0\x9F")},
                    TornCase{"InsideAnEscape", earlier, tornAfter("\\")},
                    TornCase{"InTheLink", earlier, tornAfter("twitter.com/b")},
                    TornCase{"InTheStatusId", earlier, tornAfter("status/7")},
                    TornCase{"InTheClassLine", earlier, tornAfter("Sentiment: Neg")},
                    TornCase{"InTheFirstEmptyLine", earlier, tornAfter("Negative\n")},
                    TornCase{"InTheSecondEmptyLine", earlier, tornAfter("Negative\n\n")},
                    TornCase{"AfterOneWholeRecordOnly", record("x", "al", "1", "Postive"),
                             tornAfter("Tweet: ")},
                    TornCase{"AfterForeignTextAndARecord", "notes\r\n" + earlier, tornAfter("T")},
                    TornCase{"CrLfRecords", crLf(earlier), crLf(tornAfter("Link: "))},
                    TornCase{"CrLfCutBetweenCrAndLf", crLf(earlier),
                             crLf(tornAfter("Username: bo\n")).substr(0, 21)}),
    [](const testing::TestParamInfo<TornCase>& row) { return std::string(row.param.name); });

// An end that is not a record cut short after a whole one is not ours to cut: the records go on
// after it and nothing is reported.
struct UncutCase {
    const char* name;
    std::string file;
};

void PrintTo(const UncutCase& row, std::ostream* os) {
    *os << row.name;
}

class ListenerUncut : public Listener, public testing::WithParamInterface<UncutCase> {};

TEST_P(ListenerUncut, AppendsAfterItAndNeverCuts) {
    const UncutCase& c = GetParam();
    test::writeBytes(csv(), c.file);
    MyListener l = listener(fixed(1));

    EXPECT_EQ(deliver(l, statusMessage("one", "a", "1")), std::optional(true));

    EXPECT_EQ(readBytes(csv()), c.file + record("one", "a", "1", "Postive"));
    EXPECT_TRUE(mended().empty());
    EXPECT_TRUE(console_.err().empty());
}

INSTANTIATE_TEST_SUITE_P(
    NotOurs, ListenerUncut,
    testing::Values(
        UncutCase{"WholeRecords", earlier},
        UncutCase{"NotARecordFile", "Name,Count\r\nmaren,3\r\nTwitter"},
        UncutCase{"TornRecordWithNoWholeOneBefore", tornAfter("Tweet: caf")},
        UncutCase{"AfterForeignText", "notes\n" + tornAfter("Tweet: caf")},
        UncutCase{"NotARecordStart", earlier + "Twitter Username: al\nNotes: x"},
        UncutCase{"LinkOfAnotherUser", earlier + "Twitter Username: bo\nTweet: x\"\nLink: "
                                                 "https://twitter.com/al/"},
        UncutCase{"ExtraEmptyLine", earlier + "\n"},
        UncutCase{"WholeRecordWithAnotherClass",
                  record("x", "al", "1", "Postive")
                          .replace(record("x", "al", "1", "Postive").find("Postive"), 7, "Happy") +
                      tornAfter("Tweet: ")},
        UncutCase{"NotUtf8", earlier + "Twitter Username: bo\nTweet: caf\xC3("}),
    [](const testing::TestParamInfo<UncutCase>& row) { return std::string(row.param.name); });

// Messages of several streams at once: one at a time, so every record is whole and every count
// is right.
TEST_F(Listener, StreamsAtOnceKeepRecordsWhole) {
    constexpr int perStream = 150;
    auto shared = sharedListener(fixed(0));
    std::vector<std::thread> streams;
    for (const std::string user : {"a", "b", "c"}) {
        streams.emplace_back([shared, user] {
            for (int i = 0; i < perStream; ++i) {
                shared->on_data(statusMessage(user, user, std::to_string(i)));
            }
        });
    }
    for (std::thread& t : streams) {
        t.join();
    }
    showHanded();

    std::set<std::string> expected;
    for (const std::string user : {"a", "b", "c"}) {
        for (int i = 0; i < perStream; ++i) {
            expected.insert(record(user, user, std::to_string(i), "Neutral"));
        }
    }
    const std::string bytes = readBytes(csv()).value_or("");
    std::size_t records = 0;
    for (std::size_t at = 0; at < bytes.size(); ++records) {
        const std::size_t end = bytes.find("\n\n\n", at);
        ASSERT_NE(end, std::string::npos);
        ASSERT_EQ(expected.erase(bytes.substr(at, end + 3 - at)), 1u) << "record " << records;
        at = end + 3;
    }
    EXPECT_EQ(records, 3u * perStream);
    EXPECT_EQ(StreamState::now().tweets, "Tweets saved: 450");
    EXPECT_EQ(StreamState::now().neutral, "Neutral : 450");
    EXPECT_EQ(console_.out().size(), 3u * perStream);
    EXPECT_EQ(shownCount_, 3u * perStream);  // one hand-over per message
}

}  // namespace
}  // namespace pelloran
