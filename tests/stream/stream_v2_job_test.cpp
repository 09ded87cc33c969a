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

#include "app/main/main_window.h"
#include "app/seams.h"
#include "app/state.h"
#include "gui/gui_queue.h"
#include "stream/files.h"
#include "stream/gui_wait.h"
#include "stream/page2.h"
#include "stream/stop.h"
#include "stream/stream_state.h"
#include "support/console_recorder.h"
#include "support/fake_service.h"
#include "support/fake_tweets.h"
#include "support/save_dialog_stub.h"
#include "twitter/service_context.h"
#include "twitter/shared_stream.h"
#include "twitter/stream.h"

namespace pelloran {
namespace {

using fake::StreamPlan;
using fake::StreamStep;
using test::readBytes;
using test::record;
using test::serveUntil;

fake::Tweet tweet(const char* id, const char* user, const char* text) {
    fake::Tweet t;
    t.id = id;
    t.user.screenName = user;
    t.text = text;
    return t;
}

const fake::Tweet happy = tweet("1340407582946050049", "marenholt", "What a wonderful, happy day");
const fake::Tweet sad = tweet("1340407955811287040", "jorn_k", "This is terrible &amp; sad");
const fake::Tweet plain =
    tweet("1340408048652869633", "sigrid_n", "caf\xC3\xA9 opens at 9 \xF0\x9F\x98\x80 a/b");

// The record the v1.1 stream's message for the same post gives.
std::string recordOf(const fake::Tweet& t, const char* sentiment) {
    const std::string literal = fake::jsonString(t.text);
    return record(literal.substr(1, literal.size() - 2), t.user.screenName, t.id, sentiment);
}

class StreamJobOverV2 : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        test::resetCounters();
        filename.clear();
        auth = std::make_shared<const twitter::Auth>(fake::fakeAuth());
        Seams toFake = seams();
        toFake.stream = {};
        toFake.stream.baseUrl = fake_.baseUrl();
        toFake.stream.v2BaseUrl = fake_.baseUrl();
        toFake.stream.context = context_;
        seams_.emplace(std::move(toFake));
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        QTest::mouseClick(window_.tweetStreamButton(), Qt::LeftButton);
        page_ = window_.mainView()->page2();
    }
    void TearDown() override {
        endStreams();
        for (const auto& s : opened_streams)
            serveUntil([&] { return !s->running(); });
        opened_streams.clear();
        twitter_stream.reset();
        drainGuiQueue();
        seams_.reset();
    }

    static fake::FakeService::Options refusing() {
        fake::FakeService::Options o;
        o.v11 = fake::FakeService::Options::V11::Refuse;
        return o;
    }

    std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }
    void chooseDestination(const char* name) {
        const test::SaveDialogStub dialog(dir_.filePath(name));
        QTest::mouseClick(page_->getDest()->button(), Qt::LeftButton);
    }
    void typeQuery(const char* query) {
        page_->myDestination()->clear();
        QTest::keyClicks(page_->myDestination(), query);
    }
    void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    fake::FakeService fake_{refusing()};
    std::shared_ptr<twitter::ServiceContext> context_ = std::make_shared<twitter::ServiceContext>();
    std::optional<ScopedSeams> seams_;
    QTemporaryDir dir_;
    MainWindow window_{QStringLiteral(PELLORAN_TEST_DATA "/banner_square.jpg")};
    Page2* page_ = nullptr;
    test::ConsoleRecorder console_;
};

TEST_F(StreamJobOverV2, TwoRunsOnOneConnectionThenStopGiveTheV11Files) {
    fake_.addRule("someone else's", "their-tag");
    StreamPlan plan;
    plan.steps = {StreamStep::v2Post(happy, {"#pelloran"}), StreamStep::awaitRules(3),
                  StreamStep::v2Post(sad, {"@jorn_k"}),
                  StreamStep::v2Post(plain, {"#pelloran", "@jorn_k"})};
    plan.keepAliveEvery = std::chrono::milliseconds(20);
    fake_.setV2StreamPlans({plan});
    chooseDestination("tweets");
    typeQuery("#pelloran");
    press(page_->runButton());
    ASSERT_TRUE(serveUntil([&] { return page_->labelCounter()->text() == "Tweets saved: 1"; }));
    typeQuery("@jorn_k");
    press(page_->runButton());
    // The last post matched both rules: each Run's stream stores it, as two v1.1 streams would.
    ASSERT_TRUE(serveUntil([&] { return page_->labelCounter()->text() == "Tweets saved: 4"; }));

    EXPECT_EQ(fake_.v2StreamConnections(), 1u);
    // The first Run's v1.1 attempt, refused; the second Run went straight to v2.
    EXPECT_EQ(fake_.connectionsFor("/1.1/statuses/filter.json"), 1u);
    EXPECT_EQ(fake_.tokenRequests(), 1u);
    EXPECT_EQ(fake_.rules().size(), 3u);
    const std::vector<std::string> err = console_.err();
    EXPECT_TRUE(err.empty());  // the switch's line goes to standard error outside the console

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
    ASSERT_TRUE(serveUntil([&] { return !console_.err().empty(); }));
    const std::vector<std::string> err = console_.err();
    ASSERT_EQ(err.size(), 1u);
    EXPECT_NE(err[0].find("the stream gave up: "), std::string::npos) << err[0];
    EXPECT_NE(err[0].find("Invalid Rule: Reference to invalid operator"), std::string::npos)
        << err[0];
    EXPECT_EQ(fake_.v2StreamConnections(), 0u);
    EXPECT_TRUE(window_.isVisible());
}

}  // namespace
}  // namespace pelloran
