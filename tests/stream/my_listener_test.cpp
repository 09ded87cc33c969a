// SPDX-License-Identifier: Apache-2.0
#include "stream/my_listener.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
#include "tests/support/ordinary_user.h"
#include "textio/unique_fd.h"
#include "textio/write_all.h"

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
        EXPECT_EQ(console_.err(),
                  std::vector<std::string>{"Pelloran failure: " + out[0].substr(15)});
    } else {
        EXPECT_TRUE(told().empty());
        EXPECT_TRUE(console_.err().empty());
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
    std::vector<std::string> reports;
    for (const std::string& report : told()) {
        reports.push_back("Pelloran failure: " + report);
    }
    EXPECT_EQ(console_.err(), reports);  // standard error hears what the window is told
}

// A record file that the user may not write (here a read-only one of their own; root could write
// it, so the listener runs as an ordinary user in a child process): the error line on standard
// output for each message, and the failure once, on standard error and to the window.
TEST_F(Listener, ReadOnlyRecordFileIsToldOnStandardErrorOnce) {
    const test::OrdinaryUser user = test::ordinaryUser();
    ASSERT_EQ(::chmod(dir_.path().toLocal8Bit().constData(), 0755), 0);
    test::writeBytes(csv(), "kept\n");
    ASSERT_EQ(::chown(csv().c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(::chmod(csv().c_str(), 0444), 0);

    // Each line of the child's, as "<channel> <line>", ending in a NUL.
    const test::AsOrdinaryUser run = test::runAsOrdinaryUser([] {
        std::string said;
        const auto say = [&](char channel, const std::string& line) {
            said.append(1, channel).append(" ").append(line).push_back('\0');
        };
        const test::ConsoleRecorder console;
        MyListener l(
            fixed(1), [](WindowChanges) {}, [&](std::string report) { say('W', report); });
        l.on_data(statusMessage("one", "a", "1"));
        l.on_data(statusMessage("two", "a", "2"));
        for (const std::string& line : console.out()) {
            say('O', line);
        }
        for (const std::string& line : console.err()) {
            say('E', line);
        }
        return said;
    });
    if (!run.asUser) {
        GTEST_SKIP() << run.said;
    }

    std::vector<std::string> out;
    std::vector<std::string> err;
    std::vector<std::string> window;
    for (std::size_t at = 0; at < run.said.size();) {
        const std::size_t end = run.said.find('\0', at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = run.said.substr(at + 2, end - at - 2);
        (run.said[at] == 'O' ? out : run.said[at] == 'E' ? err : window).push_back(line);
        at = end + 1;
    }
    const std::string failure = "cannot open the record file " + csv() + ": Permission denied";
    EXPECT_EQ(out, std::vector<std::string>(2, "Error on_data: " + failure));
    EXPECT_EQ(err, std::vector<std::string>{"Pelloran failure: " + failure});
    EXPECT_EQ(window, std::vector<std::string>{failure});
    EXPECT_EQ(readBytes(csv()), "kept\n");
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
// completes that record when it lacks only line ends, and otherwise cuts it back to the last whole
// record; it says so once (standard error and the window), and the records before stay. An end
// that is not a record cut short after a whole one is not ours to mend: the records go on after
// it and nothing is reported.
struct RecordEndCase {
    const char* name;
    std::string file;
    RecordEndVerdict::Mend mend;
    std::string remaining;  // what the file holds before the Run's records
};

void PrintTo(const RecordEndCase& row, std::ostream* os) {
    *os << row.name;
}

class ListenerRecordEnd : public Listener, public testing::WithParamInterface<RecordEndCase> {};

TEST_P(ListenerRecordEnd, FirstRecordOfARunMendsItOnce) {
    const RecordEndCase& c = GetParam();
    test::writeBytes(csv(), c.file);
    MyListener l = listener(fixed(1));

    EXPECT_EQ(deliver(l, statusMessage("one", "a", "1")), std::optional(true));
    EXPECT_EQ(deliver(l, statusMessage("two", "b", "2")), std::optional(true));

    EXPECT_EQ(readBytes(csv()), c.remaining + record("one", "a", "1", "Postive") +
                                    record("two", "b", "2", "Postive"));
    if (c.mend == RecordEndVerdict::Mend::Keep) {
        EXPECT_TRUE(mended().empty());
        EXPECT_TRUE(console_.err().empty());
        return;
    }
    const std::string report =
        "the record file " + csv() + " ended inside a record, left by a run that was stopped: " +
        (c.mend == RecordEndVerdict::Mend::Complete
             ? "its last record completed with the " +
                   std::to_string(c.remaining.size() - c.file.size()) +
                   " bytes of line ends it lacked"
             : "cut back to its last whole record, " +
                   std::to_string(c.file.size() - c.remaining.size()) + " bytes cut off");
    EXPECT_EQ(mended(), std::vector<std::string>{report});
    EXPECT_EQ(console_.err(), std::vector<std::string>{"Pelloran failure: " + report});
    EXPECT_TRUE(told().empty());
}

// Escapes, a character of two bytes and one of four in the tweet, as the service sends them.
const std::string earlier = record(R"(caf\u00e9 \"x\" \ud83d\ude05)", "al", "41", "Neutral") +
                            record("hi \xC3\xA9 \xF0\x9F\x98\x85", "al", "42", "Negative");
const std::string tornRecord =
    record("caf\xC3\xA9 \\\"so\\\" \xF0\x9F\x98\x85 end", "bo", "77", "Neutral");

// The torn record up to just after `text`'s first occurrence in it.
std::string tornAfter(std::string_view text) {
    return tornRecord.substr(0, tornRecord.find(text) + text.size());
}

std::string crLf(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    }
    return out;
}

// The start of a record after `before`, cut off.
RecordEndCase cut(const char* name, const std::string& before, const std::string& torn) {
    return {name, before + torn, RecordEndVerdict::Mend::Cut, before};
}

// The start of a record after `before`, completed into `whole`.
RecordEndCase complete(const char* name, const std::string& before, const std::string& torn,
                       const std::string& whole) {
    return {name, before + torn, RecordEndVerdict::Mend::Complete, before + whole};
}

RecordEndCase keep(const char* name, const std::string& file) {
    return {name, file, RecordEndVerdict::Mend::Keep, file};
}

INSTANTIATE_TEST_SUITE_P(
    Kills, ListenerRecordEnd,
    testing::Values(
        cut("InTheUserLabel", earlier, tornAfter("Twitter Use")),
        cut("AfterTheUserLabel", earlier, tornAfter("Username: ")),
        cut("JustTheUserLine", earlier, tornAfter("Username: bo")),
        cut("AfterTheUserLine", earlier, tornAfter("Username: bo\n")),
        cut("InTheTweet", earlier, tornAfter("Tweet: caf")),
        cut("InsideATwoByteCharacter", earlier, tornAfter("caf\xC3")),
        cut("InsideAFourByteCharacter", earlier, tornAfter("\xF0\x9F")),
        cut("InsideAnEscape", earlier, tornAfter("\\")),
        cut("InTheLink", earlier, tornAfter("twitter.com/b")),
        cut("InTheStatusId", earlier, tornAfter("status/7")),
        cut("InTheClassWord", earlier, tornAfter("Sentiment: Neu")),
        cut("AfterOneWholeRecordOnly", record("x", "al", "1", "Postive"), tornAfter("Tweet: ")),
        cut("AfterForeignTextAndARecord", "notes\r\n" + earlier, tornAfter("T")),
        cut("CrLfRecords", crLf(earlier), crLf(tornAfter("Link: "))),
        cut("CrLfCutBetweenCrAndLf", crLf(earlier),
            crLf(tornAfter("Username: bo\n")).substr(0, 21)),
        cut("CrLfInTheClassWord", crLf(earlier), crLf(tornAfter("Sentiment: Neutra"))),
        // All its lines are there but for their ends: the post stays.
        complete("LacksItsLastLineEnd", earlier, tornAfter("Neutral\n\n"), tornRecord),
        complete("LacksItsTwoEmptyLines", earlier, tornAfter("Neutral\n"), tornRecord),
        complete("LacksTheEndOfItsClassLine", earlier, tornAfter("Sentiment: Neutral"), tornRecord),
        complete("AfterOneWholeRecordOnlyLacksItsEmptyLines", record("x", "al", "1", "Postive"),
                 tornAfter("Neutral\n"), tornRecord),
        complete("CrLfLacksItsTwoEmptyLines", crLf(earlier), crLf(tornAfter("Neutral\n")),
                 crLf(tornRecord)),
        complete("CrLfLacksTheEndOfItsClassLine", crLf(earlier),
                 crLf(tornAfter("Sentiment: Neutral")), crLf(tornRecord)),
        complete("CrLfCutBetweenCrAndLfOfItsClassLine", crLf(earlier),
                 crLf(tornAfter("Sentiment: Neutral")) + "\r", crLf(tornRecord)),
        complete("CrLfRecordAfterLfOnes", earlier, crLf(tornAfter("Neutral\n")), crLf(tornRecord)),
        keep("WholeRecords", earlier), keep("NotARecordFile", "Name,Count\r\nmaren,3\r\nTwitter"),
        keep("LineThatIsNoRecordAfterTheLast", earlier + "notes: call al back\n"),
        keep("TornRecordWithNoWholeOneBefore", tornAfter("Tweet: caf")),
        keep("CompletableRecordWithNoWholeOneBefore", tornAfter("Neutral\n")),
        keep("AfterForeignText", "notes\n" + tornAfter("Tweet: caf")),
        keep("NotARecordStart", earlier + "Twitter Username: al\nNotes: x"),
        keep("LinkOfAnotherUser",
             earlier + "Twitter Username: bo\nTweet: x\"\nLink: https://twitter.com/al/"),
        keep("ExtraEmptyLine", earlier + "\n"),
        keep("WholeRecordWithAnotherClass",
             record("x", "al", "1", "Postive")
                     .replace(record("x", "al", "1", "Postive").find("Postive"), 7, "Happy") +
                 tornAfter("Tweet: ")),
        keep("AnotherClassWord", earlier + tornAfter("Sentiment: ") + "Happy"),
        keep("NotUtf8", earlier + "Twitter Username: bo\nTweet: caf\xC3(")),
    [](const testing::TestParamInfo<RecordEndCase>& row) { return std::string(row.param.name); });

// Another process streams into the same record file while this one starts Run after Run on it:
// each Run's first record judges the file's end only once the other's record is whole, so no
// record is cut and every one stays whole, in its order.
TEST_F(Listener, RunsWhileAnotherProcessAppendsLoseNoRecord) {
    constexpr int kRuns = 300;
    constexpr int kMostOthers = 2000;
    // Tweets of a few pages each, so that a record is often seen half-written.
    const std::string text(9000, 'w');
    int ready[2];
    int stop[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(stop, O_CLOEXEC | O_NONBLOCK), 0);
    textio::UniqueFd readyRead(ready[0]);
    textio::UniqueFd readyWrite(ready[1]);
    textio::UniqueFd stopRead(stop[0]);
    textio::UniqueFd stopWrite(stop[1]);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The other process: one Run's stream, until told to stop. Its tweets go nowhere.
        const textio::UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
        ::dup2(null.get(), STDOUT_FILENO);
        MyListener other = listener(fixed(-1));
        int appended = 0;
        char ignored = 0;
        while (appended < kMostOthers && ::read(stopRead.get(), &ignored, 1) < 0 &&
               errno == EAGAIN) {
            if (other.on_data(statusMessage(text + std::to_string(appended), "o",
                                            std::to_string(appended)))) {
                ++appended;
            }
            if (appended == 1) {
                std::size_t written = 0;
                textio::writeFully(readyWrite.get(), "r", written);
            }
        }
        std::size_t written = 0;
        textio::writeFully(readyWrite.get(), std::to_string(appended), written);
        ::_exit(0);
    }
    readyWrite = textio::UniqueFd();
    char first = 0;
    ASSERT_EQ(::read(readyRead.get(), &first, 1), 1);

    for (int run = 0; run < kRuns; ++run) {
        MyListener ours = listener(fixed(1));
        EXPECT_EQ(deliver(ours, statusMessage("run", "r", std::to_string(run))),
                  std::optional(true));
    }
    stopWrite = textio::UniqueFd();
    std::string said;
    char buffer[32];
    for (ssize_t n; (n = ::read(readyRead.get(), buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_FALSE(said.empty());
    const int others = std::stoi(said);

    const std::string bytes = readBytes(csv()).value_or("");
    int nextOther = 0;
    int nextRun = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\n\n\n", at);
        ASSERT_NE(end, std::string::npos) << "a record without its end at byte " << at;
        const std::string got = bytes.substr(at, end + 3 - at);
        if (nextOther < others && got == record(text + std::to_string(nextOther), "o",
                                                std::to_string(nextOther), "Negative")) {
            ++nextOther;
        } else if (got == record("run", "r", std::to_string(nextRun), "Postive")) {
            ++nextRun;
        } else {
            FAIL() << "at byte " << at << ", after " << nextOther << " of the other's records and "
                   << nextRun << " of ours, a record of " << got.size() << " bytes that is neither";
        }
        at = end + 3;
    }
    EXPECT_EQ(nextOther, others);
    EXPECT_EQ(nextRun, kRuns);
    EXPECT_TRUE(mended().empty());
}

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
