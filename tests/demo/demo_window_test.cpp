// SPDX-License-Identifier: Apache-2.0
// pelloran-demo's window, composed in-process as the demo composes it (demoParts, over the sample
// service at a quick pace) and driven through its own widgets: a stream run stores sample posts in
// the six-line records, shows the counts and Stop writes the text copy; the 30-post account
// exports; the protected and unknown accounts fail with the service's words; the title says it is
// a demo.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/seams.h"
#include "app/state.h"
#include "demo/demo_parts.h"
#include "demo/sample/sample_service.h"
#include "gui/gui_queue.h"
#include "program/program_parts.h"
#include "stream/page2.h"
#include "tests/stream/files.h"
#include "tests/stream/gui_wait.h"
#include "tests/support/console_recorder.h"
#include "tests/support/message_box_catcher.h"
#include "tests/support/save_dialog_stub.h"
#include "tests/support/text_lines.h"
#include "timeline/page3.h"
#include "twitter/service_context.h"
#include "twitter/stream.h"
#include "twitter/v2_stream/shared_stream.h"

namespace pelloran {
namespace {

using test::serveUntil;
using ::testing::Contains;
using ::testing::HasSubstr;

constexpr std::size_t kPosts = 30;

class DemoWindow : public testing::Test {
  protected:
    DemoWindow() : savedAuth_(auth) {
        filename.clear();
        window_ = buildProgramWindow(demoParts(service_),
                                     QStringLiteral(PELLORAN_SOURCE_DIR "/logo.jpg"));
        showSampleAccounts(*window_);
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    ~DemoWindow() override {
        // Every stream ends before the seams (and the demo's service context) go.
        for (const auto& s : opened_streams) {
            s->disconnect();
            serveUntil([&] { return !s->running(); });
        }
        opened_streams.clear();
        twitter_stream.reset();
        serveUntil(
            [&] { return !twitter::contextOf(seams().stream.context).sharedStream().connected(); });
        gui::drainGuiQueue();
        window_.reset();
        auth = savedAuth_;
        filename.clear();
    }

    std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }

    void chooseDestination(QPushButton* button, const char* name) {
        const test::SaveDialogStub dialog(dir_.filePath(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    Page2& streamPage() {
        QTest::mouseClick(window_->tweetStreamButton(), Qt::LeftButton);
        return *window_->mainView()->page2();
    }

    Page3& userPage() {
        QTest::mouseClick(window_->userTweetsButton(), Qt::LeftButton);
        return *window_->mainView()->page3();
    }

    // Types `name` on the user page and presses Run; what the box that ended it showed.
    std::optional<test::MessageBoxCatcher::Seen> exportAccount(const char* name) {
        Page3& page = userPage();
        chooseDestination(page.getDest()->button(), "export");
        page.myDestination()->clear();
        QTest::keyClicks(page.myDestination(), name);
        test::MessageBoxCatcher catcher;
        QTest::mouseClick(page.run(), Qt::LeftButton);
        return catcher.seen();
    }

    sample::SampleService service_{sample::Pace::quick(kPosts)};
    ScopedSeams restoreSeams_{seams()};  // buildProgramWindow puts the demo's in place
    std::shared_ptr<const twitter::Auth> savedAuth_;
    QTemporaryDir dir_;
    test::ConsoleRecorder console_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(DemoWindow, AStreamRunStoresSamplePostsShowsTheCountsAndStopWritesTheTextCopy) {
    Page2& page = streamPage();
    chooseDestination(page.getDest()->button(), "tweets");
    QTest::keyClicks(page.myDestination(), "#pelloran");
    QTest::mouseClick(page.runButton(), Qt::LeftButton);
    ASSERT_TRUE(serveUntil(
        [&] { return page.labelCounter()->text() == "Tweets saved: " + QString::number(kPosts); }));
    {
        const test::InformationBoxes boxes;
        QTest::mouseClick(page.stopButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.seen(),
                  (std::vector{test::information("Stopped Process. Now creating text File with "
                                                 "tweets"),
                               test::information("Text File Created")}));
    }

    // The demo shows the switch: the service refused v1.1 as today's does.
    EXPECT_THAT(console_.err(),
                Contains(HasSubstr("the service refused the v1.1 filtered stream")));
    const std::optional<std::string> records = test::readBytes(path("tweets.csv"));
    ASSERT_TRUE(records.has_value());
    const std::vector<std::string> lines = test::linesOf(*records);
    ASSERT_EQ(lines.size(), kPosts * 6);
    std::map<std::string, int> classes;
    for (std::size_t r = 0; r < kPosts; ++r) {
        const std::string user = lines[6 * r].substr(std::string("Twitter Username: ").size());
        EXPECT_THAT(lines[6 * r], ::testing::MatchesRegex("Twitter Username: sample_[a-z]+"));
        EXPECT_THAT(lines[6 * r + 1], ::testing::StartsWith("Tweet: "));
        EXPECT_THAT(lines[6 * r + 1], HasSubstr("#pelloran"));
        EXPECT_THAT(lines[6 * r + 1], ::testing::EndsWith("\""));
        EXPECT_THAT(lines[6 * r + 2], ::testing::MatchesRegex("Link: https://twitter.com/" + user +
                                                              "/status/[0-9]+"));
        EXPECT_THAT(lines[6 * r + 3],
                    ::testing::MatchesRegex("Sentiment: (Postive|Neutral|Negative)"));
        EXPECT_EQ(lines[6 * r + 4], "");
        EXPECT_EQ(lines[6 * r + 5], "");
        ++classes[lines[6 * r + 3].substr(std::string("Sentiment: ").size())];
    }
    EXPECT_EQ(classes.size(), 3u) << "the sample posts hold every class";
    EXPECT_EQ(page.positiveCount()->text(), "Positive : " + QString::number(classes["Postive"]));
    EXPECT_EQ(page.neutralCount()->text(), "Neutral : " + QString::number(classes["Neutral"]));
    EXPECT_EQ(page.negativeCount()->text(), "Negative : " + QString::number(classes["Negative"]));
    EXPECT_EQ(test::readBytes(path("tweets.txt")), records);
    EXPECT_EQ(service_.streamedPosts(), kPosts);
}

TEST_F(DemoWindow, TheThirtyPostAccountExportsItsTimeline) {
    const auto box = exportAccount("thirty_posts");
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, QStringLiteral("All posts saved"));

    std::string expected = "Twitter Username: thirty_posts\n# of Followers: 1284\n\n";
    const std::vector<std::string> texts = service_.servedTimeline("thirty_posts");
    ASSERT_EQ(texts.size(), 30u);
    for (const std::string& text : texts) {
        expected += "Tweet: " + text + "\n";
    }
    expected += "\n\nTotal Number of Tweets saved: 30\n";
    EXPECT_EQ(test::readBytes(path("export.txt")), expected);
    EXPECT_EQ(userPage().tweetCounter()->text(), QStringLiteral("Tweets saved: 30"));
}

struct Refused {
    const char* account;
    const char* report;                    // the failure as standard error and the box have it
    std::optional<std::string> fileBytes;  // the timeline file afterwards; none: not made
};

void PrintTo(const Refused& r, std::ostream* os) {
    *os << r.account;
}

class DemoRefusals : public DemoWindow, public testing::WithParamInterface<Refused> {};

TEST_P(DemoRefusals, FailWithTheServicesWords) {
    const Refused& r = GetParam();
    const auto box = exportAccount(r.account);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, QStringLiteral("Get User Tweets"));
    EXPECT_EQ(box->icon, QMessageBox::Warning);
    EXPECT_EQ(box->text.toStdString(), r.report);
    EXPECT_THAT(console_.err(), Contains(std::string("Pelloran failure: ") + r.report));
    EXPECT_EQ(test::readBytes(path("export.txt")), r.fileBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, DemoRefusals,
    testing::Values(
        Refused{"protected_one",
                "HTTP 200 from users/tweets: Authorization Error: Sorry, you are not authorized "
                "to see the user with id: [1601234567890123403].",
                "Twitter Username: protected_one\n# of Followers: 93\n\n"},
        Refused{"no_such_user",
                "no account named no_such_user: Could not find user with username: "
                "[no_such_user].",
                std::nullopt}),
    [](const testing::TestParamInfo<Refused>& p) {
        return std::string(p.index == 0 ? "Protected" : "Unknown");
    });

TEST_F(DemoWindow, SaysItIsADemoAndNamesTheSampleAccounts) {
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Pelloran (demo: sample posts, no service)"));
    const QLineEdit* field = userPage().myDestination();
    for (const char* name : {"thirty_posts", "full_timeline", "protected_one", "no_such_user"}) {
        EXPECT_TRUE(field->placeholderText().contains(QLatin1String(name))) << name;
        EXPECT_TRUE(field->toolTip().contains(QLatin1String(name))) << name;
    }
}

}  // namespace
}  // namespace pelloran
