// SPDX-License-Identifier: Apache-2.0
// The Tweet Stream job end to end against a service that refuses v1.1, as today's does: the real
// page and window, the stream switching to API v2, two Runs on the app's one connection, Stop,
// and files byte for byte what the same posts over v1.1 give.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stream/usage_watch.h"
#include "tests/stream/stream_page_env.h"
#include "twitter/answers/spent_usage.h"
#include "twitter/service_context.h"
#include "twitter/stream.h"
#include "twitter/v2_stream/app_key_lock.h"
#include "twitter/v2_stream/rule_tags.h"
#include "twitter/v2_stream/shared_stream.h"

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

// The one line that the switch to v2 writes, whichever stream makes it.
const std::string switchLine =
    "twitter: the service refused the v1.1 filtered stream (the service answered HTTP 403: "
    "<!DOCTYPE html> <html><head><title>Error 403 Please use V2 filtered and sample volume "
    "stream as alternatives</title></head> <body><h2>HTTP ERROR 403</h2> <p>Please use V2 "
    "filtered and sample volume stream as alternatives</p></body></html>); using API v2 from "
    "now on";

const fake::Tweet happy = tweet("1340407582946050049", "marenholt", "What a wonderful, happy day");
const fake::Tweet sad = tweet("1340407955811287040", "jorn_k", "This is terrible &amp; sad");
const fake::Tweet plain =
    tweet("1340408048652869633", "sigrid_n", "caf\xC3\xA9 opens at 9 \xF0\x9F\x98\x80 a/b");

// The stream page against a fake that refuses v1.1 as today's service does.
class StreamJobOverV2 : public test::StreamPageEnv {
  protected:
    explicit StreamJobOverV2(fake::FakeService::Options options = refusing())
        : StreamPageEnv(std::move(options)) {}

    void pointAtFake(twitter::StreamOptions& options) override {
        options.v2BaseUrl = fake_.baseUrl();
        options.context = context_;
    }

    // Over one connection that plays `steps`: Run for #pelloran and, once its first post is
    // stored, for @jorn_k; returns once `stored` records are.
    void runBothRules(std::vector<StreamStep> steps, int stored) {
        StreamPlan plan;
        plan.steps = std::move(steps);
        plan.keepAliveEvery = std::chrono::milliseconds(20);
        fake_.setV2StreamPlans({plan});
        chooseDestination("tweets");
        typeQuery("#pelloran");
        press(page_->runButton());
        ASSERT_TRUE(serveUntil([&] { return page_->labelCounter()->text() == "Tweets saved: 1"; }));
        typeQuery("@jorn_k");
        press(page_->runButton());
        const QString saved = QStringLiteral("Tweets saved: ") + QString::number(stored);
        ASSERT_TRUE(serveUntil([&] { return page_->labelCounter()->text() == saved; }));
    }

    static fake::FakeService::Options refusing() {
        fake::FakeService::Options o;
        o.v11 = fake::FakeService::Options::V11::Refuse;
        return o;
    }

    std::shared_ptr<twitter::ServiceContext> context_ = std::make_shared<twitter::ServiceContext>();
};

TEST_F(StreamJobOverV2, TwoRunsOnOneConnectionThenStopGiveTheV11Files) {
    fake_.addRule("someone else's", "their-tag");
    // The last post matched both rules: each Run's stream stores it, as two v1.1 streams would.
    ASSERT_NO_FATAL_FAILURE(runBothRules(
        {StreamStep::v2Post(happy, {"#pelloran"}), StreamStep::awaitRules(3),
         StreamStep::v2Post(sad, {"@jorn_k"}), StreamStep::v2Post(plain, {"#pelloran", "@jorn_k"})},
        4));

    EXPECT_EQ(fake_.v2StreamConnections(), 1u);
    // The first Run's v1.1 attempt, refused; the second Run went straight to v2.
    EXPECT_EQ(fake_.connectionsFor("/1.1/statuses/filter.json"), 1u);
    EXPECT_EQ(fake_.tokenRequests(), 1u);
    EXPECT_EQ(fake_.rules().size(), 3u);
    EXPECT_EQ(console_.err(), std::vector<std::string>{switchLine});

    {
        const test::InformationBoxes boxes;
        press(page_->stopButton());
        EXPECT_EQ(boxes.seen().size(), 2u);
    }
    EXPECT_TRUE(fake_.waitFor([&] { return fake_.rules().size() == 1; }));
    EXPECT_EQ(fake_.rules().front().value, "someone else's");
    EXPECT_TRUE(fake_.waitFor([&] { return fake_.activeV2Streams() == 0; }));
    EXPECT_TRUE(serveUntil([&] { return !context_->sharedStream().connected(); }));

    const std::string records = recordOf(happy, "Postive") + recordOf(sad, "Negative") +
                                recordOf(plain, "Postive") + recordOf(plain, "Postive");
    EXPECT_EQ(readBytes(path("tweets.csv")), records);
    EXPECT_EQ(readBytes(path("tweets.txt")), records);
    EXPECT_EQ(page_->tweetDisplay()->text(),
              QString::fromStdString(fake::jsonString(plain.text).substr(1)));
}

TEST_F(StreamJobOverV2, ARefusedRuleReachesTheFailureReportAndOpensNoConnection) {
    fake_.refuseRules(fake::FakeService::RuleRefusal::Invalid);
    chooseDestination("tweets");
    typeQuery("#pelloran");
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] { return console_.err().size() >= 3; }));
    const std::string refused =
        "the service refused the rule #pelloran: Invalid Rule: Reference to invalid operator "
        "'pelloran'.; Rules must contain a non-negation term.";
    EXPECT_EQ(console_.err(),
              (std::vector<std::string>{switchLine, "twitter stream: " + refused + "; giving up",
                                        "Pelloran failure: the stream gave up: " + refused}));
    EXPECT_EQ(fake_.v2StreamConnections(), 0u);
    EXPECT_TRUE(window_.isVisible());
}

// Spent usage is final: one box with the service's words and what to do, and no second try.
TEST_F(StreamJobOverV2, AUsageCappedAnswerGivesUpAtOnceWithOneBox) {
    fake_.setV2StreamPlans({}, StreamPlan::spentUsage(fake::SpentUsage::MonthlyCap));
    chooseDestination("tweets");
    typeQuery("#pelloran");
    const test::InformationBoxes boxes;
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] {
        return !boxes.seen().empty() && !context_->sharedStream().connected() &&
               fake_.rules().empty();
    }));
    const std::vector<std::string> err = console_.err();
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(boxes.seen(), std::vector{test::failure(err.back())});
    const QString text = boxes.seen()[0].text;
    EXPECT_TRUE(text.contains("UsageCapExceeded: Usage cap exceeded: Monthly product cap"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(
        QString::fromUtf8(twitter::kSpentUsageAdvice.data(), twitter::kSpentUsageAdvice.size())))
        << text.toStdString();
    EXPECT_EQ(fake_.v2StreamConnections(), 1u);
    EXPECT_TRUE(window_.isVisible());
}

// Another Pelloran of this machine streams with the same keys (it holds their lock): this one is
// told in a box and leaves that one's rule alone.
TEST_F(StreamJobOverV2, ASecondInstanceIsToldInABoxAndTouchesNoRule) {
    const auto other =
        twitter::AppKeyLock::tryAcquire(context_->lockSeed(), fake::fakeAuth().consumerKey());
    ASSERT_NE(other, nullptr);
    fake_.addRule("#theirs", context_->ruleTags().machineTag() + ":0000deadbeef:1");
    chooseDestination("tweets");
    typeQuery("#pelloran");
    const test::InformationBoxes boxes;
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] { return !boxes.seen().empty(); }));
    const std::vector<std::string> err = console_.err();
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(boxes.seen(), std::vector{test::failure(err.back())});
    EXPECT_TRUE(boxes.seen()[0].text.contains("another Pelloran is streaming with these keys"))
        << boxes.seen()[0].text.toStdString();
    ASSERT_EQ(fake_.rules().size(), 1u);
    EXPECT_EQ(fake_.rules().front().value, "#theirs");
    EXPECT_TRUE(fake_.deletedRules().empty());
    EXPECT_EQ(fake_.v2StreamConnections(), 0u);
}

// As after a Run whose v1.1 stream was refused: the stream family speaks v2. The switch is made
// without its line, which that earlier Run wrote.
class RunCheckOverV2 : public StreamJobOverV2 {
  protected:
    void SetUp() override {
        StreamJobOverV2::SetUp();
        context_->apis().switchToV2(twitter::ApiFamily::Stream);
    }
};

// A hashtag of 21 Japanese characters, 63 bytes: more than a v1.1 phrase's 60 bytes (refused
// over v1.1, see the v1.1 job), well within a v2 rule.
TEST_F(RunCheckOverV2, AJapaneseHashtagOfSixtyThreeBytesRuns) {
    const QString tag =
        "#" + QString(7, QChar(0x65e5)) + QString(7, QChar(0x672c)) + QString(7, QChar(0x8a9e));
    ASSERT_EQ(tag.toUtf8().size(), 1 + 63);
    chooseDestination("tweets");
    page_->myDestination()->setText(tag);
    press(page_->runButton());
    ASSERT_TRUE(fake_.waitFor([&] { return fake_.rules().size() == 1; }));
    EXPECT_EQ(fake_.rules().front().value, tag.toStdString());
    EXPECT_TRUE(console_.err().empty());
}

// What no v2 rule can hold is still refused at once, with the same words as over v1.1.
TEST_F(RunCheckOverV2, AControlCharacterIsStillRefusedAtOnce) {
    chooseDestination("tweets");
    page_->myDestination()->setText("#one\n#two");
    const test::InformationBoxes boxes;
    press(page_->runButton());
    ASSERT_EQ(console_.err().size(), 1u);
    EXPECT_NE(console_.err()[0].find("control character (U+000A) at character 5"),
              std::string::npos)
        << console_.err()[0];
    EXPECT_EQ(boxes.seen(), std::vector{test::failure(console_.err()[0])});
    EXPECT_TRUE(fake_.rules().empty());
}

// A rule longer than the access level takes is the service's to refuse, and its words reach the
// failure report as any refused rule's do.
TEST_F(RunCheckOverV2, ARuleTooLongForTheServiceReachesTheReportWithItsWords) {
    chooseDestination("tweets");
    page_->myDestination()->setText("#" + QString(1100, QLatin1Char('a')));
    press(page_->runButton());
    // The stream's own line, then the failure report's.
    ASSERT_TRUE(serveUntil([&] { return console_.err().size() >= 2; }));
    const std::vector<std::string> err = console_.err();
    ASSERT_EQ(err.size(), 2u);
    EXPECT_TRUE(err[0].starts_with("twitter stream: the service refused the rule #aaa")) << err[0];
    EXPECT_TRUE(err[1].starts_with("Pelloran failure: the stream gave up: ")) << err[1];
    for (const std::string& line : err)
        EXPECT_NE(line.find("Rules can be at most 1024 characters long."), std::string::npos)
            << line;
    EXPECT_EQ(fake_.v2StreamConnections(), 0u);
}

// Over v2 a run counts what the app's connection reads, as the service charges it: each post once
// by its id, whichever of the run's rules it matched, also one the service sent for a rule of no
// stream of ours (which the program drops), and each author that came with them once. Stop says
// so on standard error.
TEST_F(StreamJobOverV2, ARunCountsEachPostAndAuthorReadOnce) {
    fake_.addRule("someone else's", "their-tag");
    fake::Tweet theirs = tweet("1340408048652869700", "their_user", "not ours to store");
    theirs.user.id = "900";
    fake::Tweet both = plain;
    both.user.id = "901";
    fake::Tweet first = happy;
    first.user.id = "902";
    // The post of both rules stored by each Run's stream, the first post again by the first.
    ASSERT_NO_FATAL_FAILURE(
        runBothRules({StreamStep::v2Post(first, {"#pelloran"}), StreamStep::awaitRules(3),
                      StreamStep::v2Post(both, {"#pelloran", "@jorn_k"}),
                      StreamStep::v2Post(theirs, {"someone else's"}),
                      // The same post again (as after a reconnect): read, but charged once.
                      StreamStep::v2Post(first, {"#pelloran"})},
                     4));
    {
        const test::InformationBoxes boxes;
        press(page_->stopButton());
    }
    const std::vector<std::string> err = console_.err();
    ASSERT_EQ(err.size(), 2u);
    EXPECT_EQ(err[0], switchLine);
    EXPECT_EQ(err[1],
              "Tweet Stream: this run read 3 posts and 3 accounts over API v2 (the service charges "
              "each at most once a day)");
    // Standard output keeps its own lines only.
    for (const std::string& line : jobLines())
        EXPECT_EQ(line.find("API v2"), std::string::npos) << line;
}

// What the line about a failed reading of the project's usage starts with.
const std::string usageLeftOut = "Tweet Stream: the project's usage this cycle is left out: ";

struct UsageFailure {
    std::string name;
    fake::FakeUsage usage;
    std::chrono::milliseconds interval;  // between readings
    std::string line;                    // on standard error: the whole line, or how it starts
};

void PrintTo(const UsageFailure& row, std::ostream* os) {
    *os << row.name;
}

// The page's streams with a connect timeout of a second, reading the usage as a row says.
class UsageReadingFails : public StreamJobOverV2, public testing::WithParamInterface<UsageFailure> {
  protected:
    void pointAtFake(twitter::StreamOptions& options) override {
        StreamJobOverV2::pointAtFake(options);
        options.connectTimeout = std::chrono::seconds(1);
        options.usageTimeout = std::chrono::seconds(1);
        options.usageInterval = GetParam().interval;
    }
};

// A reading refused, of a shape unknown or that does not come in time stops and delays no stream:
// a second Run adds its rule and both store the next post while the reading is still unanswered.
// One line says why the figure is left out, however many readings fail in the run.
TEST_P(UsageReadingFails, TheStreamGoesOnAndOneLineSaysWhy) {
    const UsageFailure& row = GetParam();
    fake_.setUsage(row.usage);
    StreamPlan plan;
    plan.steps = {StreamStep::awaitRules(2), StreamStep::v2Post(plain, {"#pelloran", "@jorn_k"})};
    plan.keepAliveEvery = std::chrono::milliseconds(20);
    fake_.setV2StreamPlans({plan});
    chooseDestination("tweets");
    typeQuery("#pelloran");
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] { return fake_.usageRequests() >= 1; }));
    typeQuery("@jorn_k");
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] { return page_->labelCounter()->text() == "Tweets saved: 2"; }));
    if (row.usage.delay.count() > 0) {
        EXPECT_EQ(fake_.usageAnswers(), 0u);
    }
    ASSERT_TRUE(serveUntil([&] { return console_.err().size() >= 2; }));
    if (row.interval < std::chrono::seconds(1)) {
        // Readings that fail alike, one after another.
        ASSERT_TRUE(serveUntil([&] { return fake_.usageRequests() >= 3; }));
        ASSERT_TRUE(serveUntil([] { return !UsageWatch::get().busy(); }));
        gui::drainGuiQueue();
    }
    {
        const test::InformationBoxes boxes;
        press(page_->stopButton());
    }
    const std::vector<std::string> err = console_.err();
    ASSERT_EQ(err.size(), 3u);
    EXPECT_EQ(err[0], switchLine);
    EXPECT_TRUE(err[1].starts_with(row.line)) << err[1];
    if (row.usage.delay.count() == 0) {
        EXPECT_EQ(err[1], row.line);
    }
    EXPECT_TRUE(err[2].starts_with("Tweet Stream: this run read 1 post ")) << err[2];
    EXPECT_EQ(readBytes(path("tweets.csv")),
              recordOf(plain, "Postive") + recordOf(plain, "Postive"));
}

INSTANTIATE_TEST_SUITE_P(
    Readings, UsageReadingFails,
    testing::Values(
        UsageFailure{"Refused", fake::FakeUsage{.shape = fake::FakeUsage::Shape::Refused},
                     std::chrono::milliseconds(100),
                     usageLeftOut +
                         "HTTP 403 from usage/tweets: Client Forbidden: This request must be made "
                         "using an approved developer account that is enrolled in the requested "
                         "endpoint. (reason: client-not-enrolled)"},
        UsageFailure{"OfAnUnknownShape", fake::FakeUsage{.shape = fake::FakeUsage::Shape::Unknown},
                     std::chrono::milliseconds(100),
                     usageLeftOut + "unexpected answer from usage/tweets: no data object"},
        // Held far longer than the stream's connect timeout; the reading gives up after its own.
        UsageFailure{"TooSlow", fake::FakeUsage{.delay = std::chrono::seconds(60)},
                     std::chrono::minutes(5), usageLeftOut + "no answer from usage/tweets: "}),
    [](const testing::TestParamInfo<UsageFailure>& row) { return row.param.name; });

// The usage is read at Run and then every interval (scaled down here) while a stream runs, never
// more often, and not after Stop.
class UsageEveryInterval : public RunCheckOverV2 {
  protected:
    static constexpr std::chrono::milliseconds kInterval{150};
    void pointAtFake(twitter::StreamOptions& options) override {
        RunCheckOverV2::pointAtFake(options);
        options.usageInterval = kInterval;
    }
};

TEST_F(UsageEveryInterval, AtMostOneReadingAnIntervalWhileAStreamRuns) {
    chooseDestination("tweets");
    typeQuery("#pelloran");
    const auto start = std::chrono::steady_clock::now();
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] { return fake_.usageRequests() >= 4; }));
    {
        const test::InformationBoxes boxes;
        press(page_->stopButton());
    }
    const auto lasted = std::chrono::steady_clock::now() - start;
    const std::size_t asked = fake_.usageRequests();
    EXPECT_LE(asked, 1 + static_cast<std::size_t>(lasted / kInterval));
    serveUntil([] { return false; }, 3 * kInterval);
    EXPECT_EQ(fake_.usageRequests(), asked);
}

// A post of an author of its own, as the run counts it.
fake::Tweet authored(fake::Tweet t, const char* userId) {
    t.user.id = userId;
    return t;
}

// A connection that sends one post for the page's rule once it is there.
StreamPlan onePost(const fake::Tweet& post) {
    StreamPlan plan;
    plan.steps = {StreamStep::awaitRules(1), StreamStep::v2Post(post)};
    plan.keepAliveEvery = std::chrono::milliseconds(20);
    return plan;
}

struct UsageShape {
    std::string name;
    fake::FakeUsage usage;
    std::string line;  // the status line once the post cleared the event
};

void PrintTo(const UsageShape& row, std::ostream* os) {
    *os << row.name;
}

class UsageLine : public RunCheckOverV2, public testing::WithParamInterface<UsageShape> {};

// Over v2 the status line shows what the run read and what the project has read this cycle, in
// either shape of the answer, whenever no event shows; Stop leaves the run's last reading.
TEST_P(UsageLine, ShowsTheRunAndTheProjectWhenNoEventShows) {
    const UsageShape& row = GetParam();
    fake_.setUsage(row.usage);
    fake_.setV2StreamPlans({onePost(authored(happy, "902"))});
    chooseDestination("tweets");
    typeQuery("#pelloran");
    press(page_->runButton());
    QLabel* line = page_->statusLine();
    ASSERT_TRUE(serveUntil([&] { return line->text().toStdString() == row.line; }))
        << line->text().toStdString();
    EXPECT_EQ(line->toolTip(), line->text());
    {
        const test::InformationBoxes boxes;
        press(page_->stopButton());
        EXPECT_EQ(boxes.seen().size(), 2u);  // Stop's own: the usage is far from its cap
    }
    EXPECT_EQ(line->text().toStdString(), row.line);
    EXPECT_EQ(console_.err(),
              std::vector<std::string>{"Tweet Stream: this run read 1 post and 1 account over API "
                                       "v2 (the service charges each at most once a day)"});
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, UsageLine,
    testing::Values(
        UsageShape{"FiguresAsStrings",
                   fake::FakeUsage{.shape = fake::FakeUsage::Shape::Strings,
                                   .used = 1'234'567,
                                   .cap = 2'000'000,
                                   .resetDay = 10},
                   "API v2: 1 post read in this run \u00B7 the project has read 1,234,567 of "
                   "2,000,000 posts this cycle \u00B7 1 account read in this run \u00B7 the cap "
                   "resets on the 10th of the month or in 10 days"},
        UsageShape{
            "FiguresAsNumbers",
            fake::FakeUsage{.shape = fake::FakeUsage::Shape::Numbers,
                            .used = 43'435,
                            .cap = 5'000'000'000,
                            .resetDay = 1},
            "API v2: 1 post read in this run \u00B7 the project has read 43,435 of "
            "5,000,000,000 posts this cycle \u00B7 1 account read in this run \u00B7 the cap "
            "resets on the 1st of the month or in 1 day"}),
    [](const testing::TestParamInfo<UsageShape>& row) { return row.param.name; });

// At 90% of the cap or more the line says so first, and one information box says the same with
// where a spending limit is set, once for the process: the next run warns on its line only. Each
// run goes on.
TEST_F(RunCheckOverV2, NearTheCapTheLineWarnsAndOneBoxSaysSo) {
    fake_.setUsage(fake::FakeUsage{.shape = fake::FakeUsage::Shape::Strings,
                                   .used = 1'860'000,
                                   .cap = 2'000'000,
                                   .resetDay = 10});
    fake_.setV2StreamPlans({onePost(authored(happy, "902")), onePost(authored(sad, "903"))});
    const std::string warning =
        "the project has read 93% of this cycle's 2,000,000 posts; at the cap the service refuses "
        "every request until it resets";
    const std::string line =
        warning +
        " \u00B7 API v2: 1 post read in this run \u00B7 the project has read "
        "1,860,000 of 2,000,000 posts this cycle \u00B7 1 account read in "
        "this run \u00B7 the cap resets on the 10th of the month or in 10 days";
    const test::InformationBoxes boxes;
    chooseDestination("tweets");
    for (const char* query : {"#pelloran", "@jorn_k"}) {
        typeQuery(query);
        press(page_->runButton());
        ASSERT_TRUE(serveUntil([&] { return page_->statusLine()->text().toStdString() == line; }))
            << page_->statusLine()->text().toStdString();
        press(page_->stopButton());
    }
    EXPECT_EQ(page_->labelCounter()->text(), "Tweets saved: 2");
    const QString notice = QString::fromStdString(
        "The project has read 93% of this cycle's 2,000,000 posts; at the "
        "cap the service refuses every request until it resets.\n\nThe "
        "project's usage, and a spending limit that caps what the app may "
        "cost each cycle, are in the service's developer console "
        "(developer.x.com).");
    const auto stop = information("Stopped Process. Now creating text File with tweets");
    const auto copied = information("Text File Created");
    EXPECT_EQ(boxes.seen(), (std::vector{test::information(notice.toStdString().c_str()), stop,
                                         copied, stop, copied}));
}

// Bodies as the service writes them today: the BMP as raw UTF-8, astral characters as
// upper-case surrogate pairs, no escaped '/', keep-alives a little over 20 s apart (scaled).
class StreamJobAsRecorded : public StreamJobOverV2 {
  protected:
    StreamJobAsRecorded() : StreamJobOverV2(recorded()) {}

    static fake::FakeService::Options recorded() {
        fake::FakeService::Options o = refusing();
        o.v2Text.astralEscaped = true;
        o.v2KeepAlives = fake::lateKeepAlives(0.005);
        return o;
    }
};

TEST_F(StreamJobAsRecorded, PostsMatchingSeveralRulesGiveTheV11Records) {
    const fake::Tweet astral = tweet("1340408048652869634", "sigrid_n",
                                     "ð cafÃ© æ¥ a/b "
                                     "ðµð¹ &amp;");
    StreamPlan plan;
    plan.steps = {StreamStep::awaitRules(2), StreamStep::v2Post(astral, {"#pelloran", "@jorn_k"}),
                  StreamStep::v2Post(sad, {"@jorn_k"})};
    fake_.setV2StreamPlans({plan});
    chooseDestination("tweets");
    typeQuery("#pelloran");
    press(page_->runButton());
    ASSERT_TRUE(fake_.waitFor([&] { return fake_.rules().size() == 1; }));
    typeQuery("@jorn_k");
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] { return page_->labelCounter()->text() == "Tweets saved: 3"; }));
    {
        const test::InformationBoxes boxes;
        press(page_->stopButton());
    }
    const std::string records =
        recordOf(astral, "Neutral") + recordOf(astral, "Neutral") + recordOf(sad, "Negative");
    EXPECT_EQ(readBytes(path("tweets.csv")), records);
    EXPECT_EQ(readBytes(path("tweets.txt")), records);
    EXPECT_EQ(fake_.v2StreamConnections(), 1u);
}

}  // namespace
}  // namespace pelloran
