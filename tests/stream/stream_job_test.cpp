// SPDX-License-Identifier: Apache-2.0
// The Tweet Stream job end to end: the real page in the main window, a real stream against the
// loopback fake of the service, the real analyser, and the files it leaves.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/stream/stream_page_env.h"
#include "twitter/service_context.h"

namespace pelloran {
namespace {

using fake::StreamPlan;
using fake::StreamStep;
using test::information;
using test::readBytes;
using test::record;
using test::recordOf;
using test::serveUntil;
using test::tweet;

const fake::Tweet happy = tweet("1340407582946050049", "marenholt", "What a wonderful, happy day");
const fake::Tweet sad = tweet("1340407955811287040", "jorn_k", "This is terrible and sad");
// The service escapes the é; the record keeps the escape.
const fake::Tweet plain = tweet("1340408048652869633", "sigrid_n", "caf\xC3\xA9 opens at 9");

StreamPlan holding(std::vector<StreamStep> steps) {
    StreamPlan plan;
    plan.steps = std::move(steps);
    return plan;
}

using StreamJob = test::StreamPageEnv;

TEST_F(StreamJob, RunStoresTweetsAndStopMakesTheTextCopy) {
    fake_.setStreamPlans({holding(
        {StreamStep::message(fake::tweetJson(happy)), StreamStep::message(fake::limitNotice(3)),
         StreamStep::message(fake::tweetJson(sad)), StreamStep::message(fake::tweetJson(plain))})});
    chooseDestination("tweets");
    typeQuery("#pelloran");
    {
        const test::InformationBoxes boxes;
        press(page_->runButton());
        ASSERT_TRUE(serveUntil([&] { return page_->labelCounter()->text() == "Tweets saved: 3"; }));
        EXPECT_TRUE(boxes.seen().empty());
    }
    EXPECT_EQ(fake_.trackPhrases(), std::vector<std::string>{"#pelloran"});
    EXPECT_EQ(page_->positiveCount()->text(), "Positive : 1");
    EXPECT_EQ(page_->neutralCount()->text(), "Neutral : 1");
    EXPECT_EQ(page_->negativeCount()->text(), "Negative : 1");
    EXPECT_EQ(page_->tweetDisplay()->text(), R"(caf\u00e9 opens at 9")");
    EXPECT_EQ(processing_bar.get(), 3);
    const std::vector<std::string> lines = jobLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "marenholt\nWhat a wonderful, happy day\"");
    EXPECT_EQ(lines[1].rfind("Error on_data: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "jorn_k\nThis is terrible and sad\"");
    EXPECT_EQ(lines[3], "sigrid_n\ncaf\\u00e9 opens at 9\"");

    const test::InformationBoxes boxes;
    press(page_->stopButton());
    EXPECT_EQ(boxes.seen(),
              (std::vector{information("Stopped Process. Now creating text File with tweets"),
                           information("Text File Created")}));
    EXPECT_EQ(jobLines().back(), "stopped tweet stream");
    EXPECT_EQ(processing_bar.get(), 0);
    const std::string records =
        recordOf(happy, "Postive") + recordOf(sad, "Negative") + recordOf(plain, "Neutral");
    EXPECT_EQ(readBytes(path("tweets.csv")), records);
    EXPECT_EQ(readBytes(path("tweets.txt")), records);
    EXPECT_TRUE(fake_.waitFor([&] { return fake_.activeStreams() == 0; }));
    // Stop waits a moment for each stream's thread, which may then end by itself.
    EXPECT_TRUE(serveUntil([&] { return !twitter_stream->running(); }));
    // Stop leaves the counts and the last tweet on the page.
    EXPECT_EQ(page_->labelCounter()->text(), "Tweets saved: 3");
    EXPECT_EQ(page_->tweetDisplay()->text(), R"(caf\u00e9 opens at 9")");
}

// Over v1.1 nothing is counted or asked: no reading of the project's usage, no line of it when the
// stored post clears the event, and nothing on standard error at Stop.
TEST_F(StreamJob, OverV11NoUsageIsReadOrShown) {
    fake_.setStreamPlans({holding({StreamStep::message(fake::tweetJson(happy))})});
    chooseDestination("tweets");
    typeQuery("#pelloran");
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] { return page_->labelCounter()->text() == "Tweets saved: 1"; }));
    EXPECT_EQ(page_->statusLine()->text(), "");
    {
        const test::InformationBoxes boxes;
        press(page_->stopButton());
        EXPECT_EQ(boxes.seen().size(), 2u);
    }
    EXPECT_EQ(page_->statusLine()->text(), "");
    EXPECT_EQ(fake_.usageRequests(), 0u);
    EXPECT_EQ(fake_.tokenRequests(), 0u);
    EXPECT_TRUE(console_.err().empty());
}

TEST_F(StreamJob, SecondRunFeedsTheSameFileAndStopEndsBothStreams) {
    fake_.setStreamPlans({holding({StreamStep::message(fake::tweetJson(happy))}),
                          holding({StreamStep::message(fake::tweetJson(sad))})});
    chooseDestination("tweets");
    typeQuery("#pelloran");
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] { return processing_bar.get() == 1; }));
    typeQuery("@jorn_k");
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] { return page_->labelCounter()->text() == "Tweets saved: 2"; }));
    EXPECT_EQ(fake_.trackPhrases(), (std::vector<std::string>{"#pelloran", "@jorn_k"}));
    ASSERT_EQ(opened_streams.size(), 2u);
    EXPECT_EQ(twitter_stream, opened_streams.back());
    EXPECT_EQ(fake_.activeStreams(), 2u);

    {
        const test::InformationBoxes boxes;
        press(page_->stopButton());
        EXPECT_EQ(boxes.seen().size(), 2u);
    }
    EXPECT_TRUE(fake_.waitFor([&] { return fake_.activeStreams() == 0; }));
    for (const auto& stream : opened_streams) {
        EXPECT_TRUE(serveUntil([&] { return !stream->running(); }));
    }
    const std::string records = recordOf(happy, "Postive") + recordOf(sad, "Negative");
    EXPECT_EQ(readBytes(path("tweets.csv")), records);
    EXPECT_EQ(readBytes(path("tweets.txt")), records);
}

// No message got past the fields, so there is no record file: Stop ends the stream and says so,
// then fails at the copy, which the window shows too, and an earlier file of the copy's name
// stays as it was.
TEST_F(StreamJob, StopWithoutRecordFileLeavesTheEarlierCopy) {
    fake_.setStreamPlans({holding({StreamStep::message(fake::limitNotice(3))})});
    test::writeBytes(path("tweets.txt"), "an export of a timeline\n");
    chooseDestination("tweets");
    typeQuery("#pelloran");
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] {
        const std::vector<std::string> lines = jobLines();
        return !lines.empty() && lines.back().rfind("Error on_data: ", 0) == 0;
    }));
    ASSERT_TRUE(serveUntil([&] { return processing_bar.get() == 5; }));

    const test::InformationBoxes boxes;
    press(page_->stopButton());

    EXPECT_EQ(jobLines().back(), "stopped tweet stream");
    ASSERT_EQ(console_.err().size(), 1u);
    EXPECT_NE(console_.err()[0].find("tweets.csv"), std::string::npos) << console_.err()[0];
    EXPECT_EQ(boxes.seen(),
              (std::vector{information("Stopped Process. Now creating text File with tweets"),
                           test::failure(console_.err()[0])}));
    EXPECT_EQ(processing_bar.get(), 0);
    EXPECT_EQ(readBytes(path("tweets.csv")), std::nullopt);
    EXPECT_EQ(readBytes(path("tweets.txt")), "an export of a timeline\n");
    EXPECT_EQ(page_->labelCounter()->text(), "");
}

// A record file that cannot be opened or written fails every message alike: the window shows it
// once, in a box that names the job, and standard error has it once, while the stream and the
// page go on.
struct UnwritableCase {
    const char* name;
    std::function<void(const std::string& csv)> prepare;  // puts something in the file's place
    const char* line;                                     // how each error line starts
};

void PrintTo(const UnwritableCase& row, std::ostream* os) {
    *os << row.name;
}

class UnwritableRecordFile : public StreamJob,
                             public testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableRecordFile, IsShownOnceAndReportedOnStandardErrorOnce) {
    const UnwritableCase& c = GetParam();
    fake_.setStreamPlans({holding({StreamStep::message(fake::tweetJson(happy)),
                                   StreamStep::message(fake::tweetJson(sad)),
                                   StreamStep::message(fake::tweetJson(plain))})});
    c.prepare(path("tweets.csv"));
    chooseDestination("tweets");
    typeQuery("#pelloran");
    const test::InformationBoxes boxes;
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] { return jobLines().size() == 3; }));
    // Long enough for any further box to have come up.
    serveUntil([] { return false; }, std::chrono::milliseconds(300));

    for (const std::string& line : jobLines()) {
        EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
    }
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].title, "Tweet Stream");
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Warning);
    EXPECT_EQ("Error on_data: " + boxes.seen()[0].text.toStdString(), jobLines()[0]);
    for (const char* secret : {"fakeConsumer", "fakeAccess"}) {
        EXPECT_FALSE(boxes.seen()[0].text.contains(QLatin1String(secret)));
    }
    EXPECT_EQ(console_.err(),
              std::vector<std::string>{"Pelloran failure: " + boxes.seen()[0].text.toStdString()});
    EXPECT_TRUE(twitter_stream->running());
    EXPECT_EQ(page_->labelCounter()->text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Places, UnwritableRecordFile,
    testing::Values(UnwritableCase{"ADirectoryInItsPlace",
                                   [](const std::string& csv) {
                                       std::filesystem::create_directory(csv);
                                   },
                                   "Error on_data: cannot open the record file "},
                    // A device that is full, as a file system that fills while streaming is.
                    UnwritableCase{"AFullDevice",
                                   [](const std::string& csv) {
                                       std::filesystem::create_symlink("/dev/full", csv);
                                   },
                                   "Error on_data: cannot write to the record file "}),
    [](const testing::TestParamInfo<UnwritableCase>& row) { return std::string(row.param.name); });

struct RunCase {
    const char* name;
    bool destination;
    const char* query;
    const char* message;
};

void PrintTo(const RunCase& row, std::ostream* os) {
    *os << row.name;
}

class RunWithout : public StreamJob, public testing::WithParamInterface<RunCase> {};

// The destination test comes first; either message still starts a heartbeat worker.
TEST_P(RunWithout, SaysWhatIsMissingAndOpensNoStream) {
    const RunCase& c = GetParam();
    if (c.destination) {
        chooseDestination("tweets");
    }
    typeQuery(c.query);
    const test::InformationBoxes boxes;
    press(page_->runButton());

    EXPECT_EQ(boxes.seen(), std::vector{information(c.message)});
    EXPECT_EQ(opened_streams.size(), 0u);
    EXPECT_EQ(fake_.streamConnections(), 0u);
    EXPECT_EQ(std::ranges::count(console_.out(), std::string("started")), 1);
    EXPECT_TRUE(jobLines().empty());
    EXPECT_TRUE(console_.err().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Input, RunWithout,
    testing::Values(RunCase{"DestinationAndQuery", false, "", "Please make the file"},
                    RunCase{"Destination", false, "#pelloran", "Please make the file"},
                    RunCase{"Query", true, "", "Please enter a @username or #hashtag"}),
    [](const testing::TestParamInfo<RunCase>& row) { return std::string(row.param.name); });

struct NamedDestination {
    const char* name;
    const char* base;  // in the test's folder
};

void PrintTo(const NamedDestination& row, std::ostream* os) {
    *os << row.name;
}

class StreamDestination : public StreamJob, public testing::WithParamInterface<NamedDestination> {};

// Names with blanks, quotes, a line end or letters beyond ASCII are used exactly as given, for
// the record file and its text copy.
TEST_P(StreamDestination, IsUsedAsGiven) {
    fake_.setStreamPlans({holding({StreamStep::message(fake::tweetJson(happy))})});
    chooseDestination(GetParam().base);
    typeQuery("#pelloran");
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] { return processing_bar.get() == 1; }));
    {
        const test::InformationBoxes boxes;
        press(page_->stopButton());
        EXPECT_EQ(boxes.seen().size(), 2u);
    }
    const std::string base = path(GetParam().base);
    EXPECT_EQ(readBytes(base + ".csv"), recordOf(happy, "Postive"));
    EXPECT_EQ(readBytes(base + ".txt"), recordOf(happy, "Postive"));
    EXPECT_TRUE(console_.err().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, StreamDestination,
    testing::Values(NamedDestination{"Blanks", "my tweets  2024"},
                    NamedDestination{"Quotes", R"(my "dest" x)"},
                    NamedDestination{"LineEnd", "two\nlines"},
                    NamedDestination{"BeyondAscii",
                                     "caf\xc3\xa9 \xe2\x9c\x93 \xe6\x97\xa5\xe6\x9c\xac"}),
    [](const testing::TestParamInfo<NamedDestination>& p) { return std::string(p.param.name); });

// A record file on a full device fails each message alike: one box says so, and nothing the
// file held is lost.
TEST_F(StreamJob, ARecordFileOnAFullDeviceIsShownOnce) {
    fake_.setStreamPlans({holding(
        {StreamStep::message(fake::tweetJson(happy)), StreamStep::message(fake::tweetJson(sad))})});
    std::filesystem::create_symlink("/dev/full", path("tweets.csv"));
    chooseDestination("tweets");
    typeQuery("#pelloran");
    const test::InformationBoxes boxes;
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] { return jobLines().size() == 2; }));
    serveUntil([] { return false; }, std::chrono::milliseconds(300));

    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(boxes.seen()[0].text.contains(QStringLiteral("No space left on device")))
        << boxes.seen()[0].text.toStdString();
    EXPECT_EQ(page_->labelCounter()->text(), "");
}

// A stream the service refuses for good (wrong credentials) says so once in the window, with the
// report standard error has and no credential in it; the window stays usable.
TEST_F(StreamJob, AStreamThatGivesUpIsShownOnce) {
    fake_.setStreamPlans({}, StreamPlan::refuse(401));
    chooseDestination("tweets");
    typeQuery("#pelloran");
    const test::InformationBoxes boxes;
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] { return !boxes.seen().empty(); }));
    serveUntil([] { return false; }, std::chrono::milliseconds(300));

    const std::vector<std::string> err = console_.err();
    const auto gaveUp = std::ranges::find_if(err, [](const std::string& line) {
        return line.find("the stream gave up") != std::string::npos;
    });
    ASSERT_NE(gaveUp, err.end());
    EXPECT_EQ(boxes.seen(), std::vector{test::failure(*gaveUp)});
    EXPECT_NE(boxes.seen()[0].text.indexOf(QStringLiteral("401")), -1);
    const twitter::Auth credentials = fake::fakeAuth();
    for (const std::string& secret : {credentials.consumerKey(), credentials.consumerSecret(),
                                      credentials.accessToken(), credentials.accessSecret()}) {
        EXPECT_EQ(boxes.seen()[0].text.indexOf(QString::fromStdString(secret)), -1);
    }
    EXPECT_EQ(fake_.streamConnections(), 1u);  // final: not asked again
    EXPECT_TRUE(window_.isVisible());
}

struct RefusedQuery {
    const char* name;
    QString query;
    const char* reason;  // part of the report
};

void PrintTo(const RefusedQuery& row, std::ostream* os) {
    *os << row.name;
}

// A process of its own: what it knows of the service starts afresh.
class FreshContext : public test::StreamPageEnv {
  protected:
    void pointAtFake(twitter::StreamOptions& options) override { options.context = context_; }
    std::shared_ptr<twitter::ServiceContext> context_ = std::make_shared<twitter::ServiceContext>();
};

// A process whose v1.1 stream the service has taken already, in an earlier Run: v1.1's limits
// are known to apply.
class KnownV11 : public FreshContext {
  protected:
    KnownV11() { context_->apis().servedV11(twitter::ApiFamily::Stream); }
};

class RunRefuses : public KnownV11, public testing::WithParamInterface<RefusedQuery> {};

// A query the service could not track fails the Run at once: the report, its box, no stream and
// no heartbeat worker; the file already there stays as it was.
TEST_P(RunRefuses, AQueryTheServiceCannotTrack) {
    test::writeBytes(path("tweets.csv"), "kept\n");
    chooseDestination("tweets");
    page_->myDestination()->setText(GetParam().query);
    const test::InformationBoxes boxes;
    press(page_->runButton());

    ASSERT_EQ(console_.err().size(), 1u);
    EXPECT_NE(console_.err()[0].find(GetParam().reason), std::string::npos) << console_.err()[0];
    EXPECT_EQ(boxes.seen(), std::vector{test::failure(console_.err()[0])});
    EXPECT_EQ(opened_streams.size(), 0u);
    EXPECT_EQ(fake_.streamConnections(), 0u);
    EXPECT_EQ(std::ranges::count(console_.out(), std::string("started")), 0);
    EXPECT_EQ(readBytes(path("tweets.csv")), "kept\n");
}

INSTANTIATE_TEST_SUITE_P(
    Queries, RunRefuses,
    testing::Values(
        RefusedQuery{"VeryLong", "#" + QString(5000, QLatin1Char('a')),
                     "the query is 5001 bytes long"},
        RefusedQuery{"LongPhraseAfterAComma", "#ok," + QString(61, QLatin1Char('b')),
                     "phrase 2 of the query is 61 bytes long"},
        RefusedQuery{"TooManyPhrases", QStringLiteral("a,").repeated(400) + "a", "401 phrases"},
        // a hashtag of 21 Japanese characters, 63 bytes: v1.1 measures bytes (a v2 rule takes
        // it, see the v2 job; while the family is unknown the service refuses it, see
        // UnknownFamilyQuery)
        RefusedQuery{"JapaneseHashtagOverV11", "#" + QString(21, QChar(0x65e5)),
                     "the query is 64 bytes long"},
        RefusedQuery{"LineEnd", "#one\n#two", "control character (U+000A) at character 5"},
        RefusedQuery{"Escape", "#tag\x1b[31m", "control character (U+001B)"},
        RefusedQuery{"C1Control", QString::fromUtf8("#tag\xc2\x85"), "control character (U+0085)"}),
    [](const testing::TestParamInfo<RefusedQuery>& p) { return std::string(p.param.name); });

// Before the service has taken a v1.1 stream of this process, a query past v1.1's limits goes out
// (the service may serve it over v2): a v1.1 service refuses it itself, which ends the stream at
// once with the service's words in the report and the box.
class UnknownFamilyQuery : public FreshContext, public testing::WithParamInterface<RefusedQuery> {};

TEST_P(UnknownFamilyQuery, GoesOutAndTheV11RefusalReachesTheBox) {
    chooseDestination("tweets");
    page_->myDestination()->setText(GetParam().query);
    const test::InformationBoxes boxes;
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] {
        return !boxes.seen().empty() && opened_streams.size() == 1 &&
               !opened_streams.front()->running();
    }));
    const std::vector<std::string> err = console_.err();
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(boxes.seen(), std::vector{test::failure(err.back())});
    EXPECT_NE(err.back().find(GetParam().reason), std::string::npos) << err.back();
    EXPECT_EQ(fake_.connectionsFor("/1.1/statuses/filter.json"), 1u);  // final: not asked again
    EXPECT_FALSE(context_->apis().usesV2(twitter::ApiFamily::Stream));
}

INSTANTIATE_TEST_SUITE_P(
    Queries, UnknownFamilyQuery,
    testing::Values(
        // the hashtag that the v2 job runs
        RefusedQuery{"JapaneseHashtag", "#" + QString(21, QChar(0x65e5)),
                     "the service answered HTTP 406: Parameter track item index 0 too long: #"},
        RefusedQuery{"TooManyPhrases", QStringLiteral("a,").repeated(400) + "a",
                     "the service answered HTTP 413: Parameter track has too many items"}),
    [](const testing::TestParamInfo<RefusedQuery>& p) { return std::string(p.param.name); });

// Once the service has taken a v1.1 stream, the next Run's query is checked against its limits.
TEST_F(FreshContext, AfterAV11StreamWasTakenItsLimitsAreCheckedAtRun) {
    fake_.setStreamPlans({}, holding({StreamStep::message(fake::tweetJson(happy))}));
    chooseDestination("tweets");
    typeQuery("#pelloran");
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] { return page_->labelCounter()->text() == "Tweets saved: 1"; }));
    EXPECT_TRUE(context_->apis().knownToServeV11(twitter::ApiFamily::Stream));
    page_->myDestination()->setText("#" + QString(21, QChar(0x65e5)));
    const test::InformationBoxes boxes;
    press(page_->runButton());
    ASSERT_FALSE(console_.err().empty());
    EXPECT_NE(console_.err().back().find("the query is 64 bytes long"), std::string::npos)
        << console_.err().back();
    EXPECT_EQ(fake_.connectionsFor("/1.1/statuses/filter.json"), 1u);
}

// A query of the longest phrases the service tracks goes out as typed.
TEST_F(StreamJob, TheLongestQueryTheServiceTracksIsOpened) {
    chooseDestination("tweets");
    const QString longest = QString(60, QLatin1Char('x')) + "," + QString(30, QChar(0x00e9));
    page_->myDestination()->setText(longest);
    press(page_->runButton());
    ASSERT_TRUE(fake_.waitFor([&] { return fake_.streamConnections() == 1; }));
    EXPECT_EQ(fake_.trackPhrases(), std::vector<std::string>{longest.toStdString()});
    EXPECT_TRUE(console_.err().empty());
}

// Also after Runs that only showed a message: no information box, no file, only the failure
// report and the box that shows it.
TEST_F(StreamJob, StopBeforeAnyStreamGivesOnlyTheFailureReport) {
    chooseDestination("tweets");
    typeQuery("");
    {
        const test::InformationBoxes boxes;
        press(page_->runButton());
    }
    const std::size_t linesBefore = jobLines().size();
    const test::InformationBoxes boxes;
    press(page_->stopButton());

    EXPECT_EQ(jobLines().size(), linesBefore);
    ASSERT_EQ(console_.err().size(), 1u);
    EXPECT_EQ(boxes.seen(), std::vector{test::failure(console_.err()[0])});
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path().toStdString()));
    EXPECT_TRUE(window_.isVisible());
}

// Closing the window ends the event loop at once with streams open: nothing waits for them (the
// program then ends the process).
TEST_F(StreamJob, TheWindowClosesWithStreamsOpen) {
    chooseDestination("tweets");
    typeQuery("#pelloran");
    press(page_->runButton());
    press(page_->runButton());
    ASSERT_TRUE(fake_.waitFor([&] { return fake_.activeStreams() == 2; }));

    QTimer::singleShot(0, &window_, &QWidget::close);
    QApplication::exec();

    EXPECT_FALSE(window_.isVisible());
    for (const auto& stream : opened_streams) {
        EXPECT_TRUE(stream->running());
    }
}

}  // namespace
}  // namespace pelloran
