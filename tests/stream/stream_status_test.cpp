// SPDX-License-Identifier: Apache-2.0
// The stream page's status line through the real window against the loopback fake: what it says
// for each fault of the service, its count-down, and that the next stored post clears it.

#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gui/wrapped_text.h"
#include "stream/stream_status.h"
#include "tests/stream/stream_page_env.h"
#include "tests/support/fake_v2_json.h"
#include "twitter/service_context.h"

namespace pelloran {
namespace {

using fake::StreamPlan;
using fake::StreamStep;
using std::chrono::milliseconds;
using test::serveUntil;

// Holds a stream's thread at one point until released: the n-th call of the stream's
// beforeConnect (the v1.1 tries, adding the v2 rule and the shared connection's tries each
// count) or every back-off sleep from the n-th on. Until then calls return at once.
class Gate {
  public:
    // With 0 the gate never holds; with n it lets n - 1 calls through and holds from the n-th call
    // until release().
    explicit Gate(int holdAt) : holdAt_(holdAt) {}

    // No cancel check is passed, so a stream held here doesn't notice being stopped. Only
    // release() lets its thread go on.
    void connect() { (void)pass(nullptr); }
    // Returns true when the wait may count as slept, and false when the stream was cancelled while
    // the gate was still closed.
    bool sleep(const std::function<bool()>& cancelled) { return pass(&cancelled); }

    // Tells a test that the stream's thread has reached the hold, which is the moment to look at
    // the status line.
    bool held() const {
        std::lock_guard lock(mutex_);
        return held_;
    }
    // Opens the gate for good: a later call finds released_ set, skips the wait and returns true.
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

  private:
    // Both entry points count and wait here, under one mutex. For holdAt_ 2, the first call raises
    // calls_ to 1 and returns, and the second raises it to 2 and waits.
    bool pass(const std::function<bool()>* cancelled) {
        std::unique_lock lock(mutex_);
        if (holdAt_ == 0 || ++calls_ < holdAt_) {
            return true;
        }
        held_ = true;
        // A sleep also ends when its stream is stopped.
        while (!released_ && !(cancelled != nullptr && (*cancelled)())) {
            // Nothing notifies changed_ when a stream is cancelled, so the wait is cut into 2 ms
            // slices and the check is asked again after each.
            changed_.wait_for(lock, milliseconds(2));
        }
        held_ = false;
        return released_;
    }

    const int holdAt_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    bool held_ = false;
    bool released_ = false;
};

// A connection that sends its steps and then stays open by default. The keep-alive every 20 ms is
// far below the fixture's stall time of 1 s, so a quiet connection isn't taken for a stalled one.
StreamPlan lively(std::vector<StreamStep> steps, StreamPlan::End end = StreamPlan::End::Hold) {
    StreamPlan p;
    p.steps = std::move(steps);
    p.end = end;
    p.keepAliveEvery = milliseconds(20);
    return p;
}

// Accepted, then not a byte.
StreamPlan stalling() {
    StreamPlan p;
    p.end = StreamPlan::End::Stall;
    return p;
}

struct StatusRow {
    std::string name;
    bool v2 = false;                // the fake refuses v1.1
    std::vector<StreamPlan> plans;  // the first connections of the stream's API; then no posts
    // 0 holds none. A hold keeps the report of the last fault on the line, which a successful
    // reconnection would replace.
    int holdConnectAt = 0;          // which beforeConnect holds
    int holdSleepFrom = 0;          // which back-off sleep holds
    // The whole text of the line, compared exactly.
    std::string shown;
};

// GoogleTest prints the row by its name in failure messages.
void PrintTo(const StatusRow& row, std::ostream* os) {
    *os << row.name;
}

const fake::Tweet stored = test::tweet("1340407582946050049", "marenholt", "a happy day");

// The stream page with its streams' waits and connections held where a row says.
class StatusLine : public test::StreamPageEnv {
  protected:
    // options() is static, so it can be called here before the base and the members exist.
    StatusLine(bool v2, int holdConnectAt, int holdSleepFrom)
        : StreamPageEnv(options(v2))
        , v2_(v2)
        , connectGate_(std::make_shared<Gate>(holdConnectAt))
        , sleepGate_(std::make_shared<Gate>(holdSleepFrom)) {}

    // Called from the base's SetUp, when the gates and context_ are already constructed. The
    // lambdas hold their own shared pointers to the gates, so a stream's thread can use them
    // whatever the fixture's lifetime.
    void pointAtFake(twitter::StreamOptions& options) override {
        options.stallTimeout = std::chrono::seconds(1);
        options.v2StallTimeout = std::chrono::seconds(1);
        options.beforeConnect = [gate = connectGate_] { gate->connect(); };
        // The requested duration is ignored: a 60 s back-off either returns at once or lasts until
        // the gate opens.
        options.sleep = [gate = sleepGate_](milliseconds, const std::function<bool()>& cancelled) {
            return gate->sleep(cancelled);
        };
        if (v2_) {
            options.v2BaseUrl = fake_.baseUrl();
            options.context = context_;
        }
    }

    // The gates open first, because the base then waits for the streams to end and one held in
    // connect() can't. The real clock goes back before that wait too, since a test's clock may
    // refer to a local variable that is gone by now.
    void TearDown() override {
        connectGate_->release();
        sleepGate_->release();
        StreamStatus::get().setClock([] { return std::chrono::steady_clock::now(); });
        StreamPageEnv::TearDown();
    }

    void run() {
        chooseDestination("tweets");
        typeQuery("#pelloran");
        press(page_->runButton());
    }

    std::string shown() const { return page_->statusLine()->text().toStdString(); }

    static fake::FakeService::Options options(bool v2) {
        fake::FakeService::Options o;
        if (v2) {
            o.v11 = fake::FakeService::Options::V11::Refuse;
        }
        return o;
    }

    const bool v2_;
    std::shared_ptr<twitter::ServiceContext> context_ = std::make_shared<twitter::ServiceContext>();
    std::shared_ptr<Gate> connectGate_;
    std::shared_ptr<Gate> sleepGate_;
    test::InformationBoxes boxes_;  // the box of a stream that gives up
};

class StatusLineSays : public StatusLine, public testing::WithParamInterface<StatusRow> {
  protected:
    // GetParam() is static, so it can be read while the bases are still being built.
    StatusLineSays()
        : StatusLine(GetParam().v2, GetParam().holdConnectAt, GetParam().holdSleepFrom) {}
};

TEST_P(StatusLineSays, WhatTheStreamIsDoingInPlainWords) {
    const StatusRow& row = GetParam();
    // The row's plans go to the API that will serve the stream. Later connections stay open
    // without posts, so no stored post clears the line.
    if (row.v2) {
        fake_.setV2StreamPlans(row.plans, lively({}));
    } else {
        fake_.setStreamPlans(row.plans, lively({}));
    }
    EXPECT_EQ(shown(), "");  // nothing before the first Run
    run();
    EXPECT_TRUE(serveUntil([&] { return shown() == row.shown; })) << shown();
    // Plain text keeps words that came from the service from being rendered as markup.
    EXPECT_EQ(page_->statusLine()->textFormat(), Qt::PlainText);
}

const char* const switching = "the service refused API v1.1: switching to API v2";

// The holds pick the moment to look. In Dropped, connect 1 passes and its connection closes, then
// connect 2 is held with the drop still shown. In SwitchedToV2, call 1 is the v1.1 try and call 2,
// adding the rule, is held. In TooManyConnectionsTwice, the first sleep returns at once, so the
// second 429 is reached and its sleep is held at 2 min. Rows with two zeros end in a state that
// lasts by itself.
INSTANTIATE_TEST_SUITE_P(
    Faults, StatusLineSays,
    testing::Values(StatusRow{"ConnectedOverV11", false, {}, 0, 0, "connected over API v1.1"},
                    StatusRow{"Dropped",
                              false,
                              {lively({}, StreamPlan::End::Close)},
                              2,
                              0,
                              "the connection dropped: reconnecting"},
                    StatusRow{
                        "Stalled", false, {stalling()}, 2, 0, "no data for 1 s: reconnecting"},
                    StatusRow{"EnhanceYourCalm420",
                              false,
                              {StreamPlan::refuse(420)},
                              0,
                              1,
                              "HTTP 420 Enhance Your Calm: next try in 60 s"},
                    StatusRow{"TooManyRequests429",
                              false,
                              {StreamPlan::refuse(429)},
                              0,
                              1,
                              "HTTP 429 Too Many Requests: next try in 60 s"},
                    StatusRow{"ServiceUnavailable503",
                              false,
                              {StreamPlan::refuse(503)},
                              0,
                              1,
                              "HTTP 503 Service Unavailable: next try in 5 s"},
                    StatusRow{"BadCredentials401GivesUp",
                              false,
                              {StreamPlan::refuse(401)},
                              0,
                              0,
                              "gave up: HTTP 401 Unauthorized"},
                    StatusRow{"SwitchedToV2", true, {}, 2, 0, switching},
                    StatusRow{"ConnectedOverV2", true, {}, 0, 0, "connected over API v2"},
                    StatusRow{"TooManyConnectionsTwice",
                              true,
                              {StreamPlan::refuse(429), StreamPlan::refuse(429)},
                              0,
                              2,
                              "too many connections: next try in 2 min"},
                    StatusRow{"OperationalDisconnect",
                              true,
                              {lively({StreamStep::message(fake::operationalDisconnect())},
                                      StreamPlan::End::Close)},
                              4,  // the v1.1 try, the rule, the shared connection, its second try
                              0,
                              "the connection dropped: reconnecting"}),
    [](const testing::TestParamInfo<StatusRow>& row) { return row.param.name; });

// Over v1.1, with connections free and the first back-off sleep held, so the count-down can be
// stepped by hand.
class StatusLineCountDown : public StatusLine {
  protected:
    StatusLineCountDown() : StatusLine(false, 0, 1) {}
};

TEST_F(StatusLineCountDown, CountsTheWaitDownAndTheNextStoredPostClearsIt) {
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    // The status reads now by reference, so adding to the variable moves its clock.
    StreamStatus::get().setClock([&now] { return now; });
    fake_.setStreamPlans({StreamPlan::refuse(420)},
                         lively({StreamStep::message(fake::tweetJson(stored))}));
    run();
    ASSERT_TRUE(serveUntil([&] { return sleepGate_->held(); }));
    // The held sleep doesn't prove that the window has shown the report yet, so the text is
    // awaited separately.
    ASSERT_TRUE(serveUntil([&] { return !shown().empty(); }));
    EXPECT_EQ(shown(), "HTTP 420 Enhance Your Calm: next try in 60 s");
    EXPECT_TRUE(StreamStatus::get().counting());

    now += std::chrono::seconds(1);
    StreamStatus::get().tick();
    EXPECT_EQ(shown(), "HTTP 420 Enhance Your Calm: next try in 59 s");
    // 59.5 s have now passed. The remaining 0.5 s is shown rounded up, as 1 s.
    now += milliseconds(58'500);
    StreamStatus::get().tick();
    EXPECT_EQ(shown(), "HTTP 420 Enhance Your Calm: next try in 1 s");
    // The full 60 s are over: the text changes and the counting ends, though the stream itself is
    // still held in its sleep.
    now += milliseconds(500);
    StreamStatus::get().tick();
    EXPECT_EQ(shown(), "HTTP 420 Enhance Your Calm: trying again");
    EXPECT_FALSE(StreamStatus::get().counting());

    // The sleep returns true, and the stream makes its second connection, which brings the post.
    sleepGate_->release();
    ASSERT_TRUE(serveUntil([&] { return page_->labelCounter()->text() == "Tweets saved: 1"; }));
    EXPECT_EQ(shown(), "");
    // The refused connection and the one that brought the post.
    EXPECT_EQ(fake_.streamConnections(), 2u);
}

TEST_F(StatusLineCountDown, StopClearsAWait) {
    fake_.setStreamPlans({}, StreamPlan::refuse(503));
    run();
    ASSERT_TRUE(serveUntil([&] { return StreamStatus::get().counting(); }));
    EXPECT_EQ(shown(), "HTTP 503 Service Unavailable: next try in 5 s");
    press(page_->stopButton());
    EXPECT_TRUE(serveUntil([&] { return shown().empty(); }));
    EXPECT_FALSE(StreamStatus::get().counting());
}

// A long report wraps inside the row, whatever its words: the window keeps its width.
TEST_F(StatusLineCountDown, ALongReportWrapsInsideTheWindow) {
    const int width = window_.width();
    std::string what = "the service refused the rule ";
    // 300 letters without a space give word wrapping no place to break, the hardest case for the
    // window's width.
    what += std::string(300, 'x');
    // Shown directly, without a Run, so no stream or gate takes part.
    StreamStatus::get().show(twitter::StreamGaveUp{what, 0, {}});
    // The condition is never true, so this serves the window for the whole 50 ms and lets a
    // changed layout take effect before the sizes are read.
    serveUntil([] { return false; }, milliseconds(50));
    EXPECT_EQ(shown(), "gave up: " + what);
    EXPECT_EQ(window_.width(), width);
    // The line's rectangle in the window's coordinates, since its own position is relative to its
    // parent widget.
    const QRect line(page_->statusLine()->mapTo(&window_, QPoint(0, 0)),
                     page_->statusLine()->size());
    EXPECT_TRUE(window_.rect().contains(line)) << line.x() << "," << line.width();
    EXPECT_TRUE(page_->statusLine()->wordWrap());
}

// Where every widget of the page stands on the page ("x,y wxh"), once its layouts have settled.
std::map<const QWidget*, std::string> geometries(QWidget* page) {
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    std::map<const QWidget*, std::string> out;
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        const QPoint at = w->mapTo(page, QPoint(0, 0));
        out[w] = std::to_string(at.x()) + "," + std::to_string(at.y()) + " " +
                 std::to_string(w->width()) + "x" + std::to_string(w->height());
    }
    return out;
}

struct LayoutRow {
    std::string name;
    bool v2 = false;
    int holdConnectAt = 0;
    int holdSleepFrom = 0;
    std::function<void(fake::FakeService&)> serve;  // what the fake does
    std::function<bool(const std::string&)> shows;  // the status line in that state
    bool cut = false;                               // too long for the row: shown cut short
};

void PrintTo(const LayoutRow& row, std::ostream* os) {
    *os << row.name;
}

class StatusLineKeepsThePage : public StatusLine, public testing::WithParamInterface<LayoutRow> {
  protected:
    StatusLineKeepsThePage()
        : StatusLine(GetParam().v2, GetParam().holdConnectAt, GetParam().holdSleepFrom) {}
};

// Whatever the line says, every widget of the page stays where it stood before Run, at its size;
// the line fills its row, and a text too long for it is cut short at its end (all of it in the
// tooltip).
TEST_P(StatusLineKeepsThePage, NoWidgetMovesOrResizes) {
    const LayoutRow& row = GetParam();
    row.serve(fake_);
    const std::map<const QWidget*, std::string> before = geometries(page_);
    QLabel* line = page_->statusLine();
    EXPECT_EQ(line->height(), page_->rows()[4]->height());
    EXPECT_GE(line->height(), line->fontMetrics().lineSpacing());

    run();
    ASSERT_TRUE(serveUntil([&] { return row.shows(shown()); })) << shown();
    const std::map<const QWidget*, std::string> after = geometries(page_);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [widget, was] : before) {
        EXPECT_EQ(after.at(widget), was)
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
    EXPECT_EQ(line->height(), page_->rows()[4]->height());
    EXPECT_EQ(line->toolTip(), line->text());

    QTextOption option(line->alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QString fitted =
        gui::fittedText(line->text(), line->font(), option, QSizeF(line->contentsRect().size()));
    if (row.cut) {
        EXPECT_TRUE(fitted.endsWith(QChar(0x2026))) << fitted.toStdString();
        EXPECT_LT(fitted.size(), line->text().size());
    } else {
        EXPECT_EQ(fitted, line->text());
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, StatusLineKeepsThePage,
    testing::Values(
        LayoutRow{"WhileAWaitShows", false, 0, 1,
                  [](fake::FakeService& f) { f.setStreamPlans({StreamPlan::refuse(503)}); },
                  [](const std::string& s) {
                      return s == "HTTP 503 Service Unavailable: next try in 5 s";
                  }},
        // Every first Run on today's service says this.
        LayoutRow{"WhileTheSwitchToV2Shows", true, 2, 0, [](fake::FakeService&) {},
                  [](const std::string& s) { return s == switching; }},
        // The refusal of an access level without the stream, in the service's words: longer
        // than the row holds.
        LayoutRow{"AfterAGiveUpInTheServicesWords", true, 0, 0,
                  [](fake::FakeService& f) {
                      f.refuseRules(fake::FakeService::RuleRefusal::ClientForbidden);
                  },
                  [](const std::string& s) { return s.starts_with("gave up: ") && s.size() > 200; },
                  true},
        // A stored post cleared the connection's event; the reading is longer than the row.
        LayoutRow{"WhileTheUsageLineShows", true, 0, 0,
                  [](fake::FakeService& f) {
                      f.setV2StreamPlans(
                          {lively({StreamStep::awaitRules(1), StreamStep::v2Post(stored)})});
                  },
                  [](const std::string& s) {
                      return s.starts_with(
                          "API v2: 1 post read in this run \u00B7 the project has "
                          "read 2,007 of 2,000,000 posts this cycle");
                  },
                  true}),
    [](const testing::TestParamInfo<LayoutRow>& row) { return row.param.name; });

}  // namespace
}  // namespace pelloran
