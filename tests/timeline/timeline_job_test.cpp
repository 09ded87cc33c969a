// SPDX-License-Identifier: Apache-2.0
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "app/state.h"
#include "gui/progress_bar.h"
#include "program/main_view.h"
#include "tests/support/save_dialog_stub.h"
#include "tests/timeline/timeline_env.h"
#include "timeline/page3.h"
#include "twitter/service_context.h"

namespace pelloran::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The whole job through the window: the user page's own widgets against the loopback fake.
class UserPage : public TimelineEnv {
  protected:
    UserPage() {
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        QTest::mouseClick(window_->userTweetsButton(), Qt::LeftButton);
        page_ = window_->mainView()->page3();
        filename.clear();
    }

    void chooseDestination() {
        SaveDialogStub dialog(QString::fromStdString(base()));
        QTest::mouseClick(page_->getDest()->button(), Qt::LeftButton);
    }

    // Presses Run; returns what the closing message showed, if one came.
    std::optional<MessageBoxCatcher::Seen> run() {
        MessageBoxCatcher catcher;
        QTest::mouseClick(page_->run(), Qt::LeftButton);
        return catcher.seen();
    }

    // The export's requests go to `service`, over a process that has not yet met the service.
    static ScopedSeams requestsTo(const fake::FakeService& service) {
        Seams to = seams();
        to.rest.baseUrl = service.baseUrl();
        to.rest.v2BaseUrl = service.baseUrl();
        to.rest.context = std::make_shared<twitter::ServiceContext>();
        return ScopedSeams(std::move(to));
    }

    long long startedLines() const {
        const std::vector<std::string> out = console_.out();
        return std::count(out.begin(), out.end(), "started");
    }

    Page3* page_ = nullptr;
};

TEST_F(UserPage, ExportsTheTypedAccountToTheChosenDestination) {
    setStatuses({"first", "second", "third"});
    chooseDestination();
    QTest::keyClicks(page_->myDestination(), kAccount);

    const auto box = run();

    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, QStringLiteral("Target User "));
    EXPECT_EQ(box->text, QStringLiteral("All posts saved"));
    EXPECT_EQ(fileBytes(), block({"first", "second", "third"}, 3));
    EXPECT_EQ(page_->tweetCounter()->text(), QStringLiteral("Tweets saved: 3"));
    EXPECT_EQ(page_->tweetDisplay2()->text(), QStringLiteral("third"));
    EXPECT_EQ(window_->processingBar()->get(), 0);
    EXPECT_EQ(window_->processingBar()->value(), 0);
    EXPECT_EQ(startedLines(), 1);  // the heartbeat worker follows a finished export
    EXPECT_THAT(console_.err(), IsEmpty());
}

TEST_F(UserPage, ALongTimelineGivesTheServicesCapOverOneConnection) {
    fake::FakeUser user;
    user.screenName = kAccount;
    fake::FakeTimeline timeline;
    timeline.statuses = fake::makeTimeline(3300, user);
    setTimeline(timeline);
    chooseDestination();
    QTest::keyClicks(page_->myDestination(), kAccount);

    ASSERT_TRUE(run().has_value());

    const std::string file = fileBytes();
    std::size_t tweetLines = 0;
    for (std::size_t at = file.find("\nTweet: "); at != std::string::npos;
         at = file.find("\nTweet: ", at + 1))
        ++tweetLines;
    EXPECT_EQ(tweetLines, 3200u);
    EXPECT_THAT(file, ::testing::EndsWith("\n\n\nTotal Number of Tweets saved: 3200\n"));
    EXPECT_EQ(page_->tweetCounter()->text(), QStringLiteral("Tweets saved: 3200"));
    std::set<int> ports;
    for (const fake::RequestRecord& r : service_.requests())
        ports.insert(r.remotePort);
    EXPECT_EQ(ports.size(), 1u);
}

// Today's service refuses v1.1: the same Run gets the same account over v2, and the file is byte
// for byte the one v1.1 gave, up to the cap, over one connection.
TEST_F(UserPage, OverV2WhenV11IsRefusedTheFileIsTheSame) {
    fake::FakeUser user;
    user.screenName = kAccount;
    user.followersCount = kFollowers;
    fake::FakeTimeline timeline;
    timeline.statuses = fake::makeTimeline(3300, user);
    timeline.statuses[0].text =
        "fish &amp; chips &lt;3 caf\xC3\xA9 \xF0\x9F\x98\x80 a/b \"q\"\nline";
    timeline.statuses[1].text = std::string(200, 'x') + " past v1.1's 140";
    setTimeline(timeline);
    chooseDestination();
    QTest::keyClicks(page_->myDestination(), kAccount);
    ASSERT_TRUE(run().has_value());
    const std::string overV11 = fileBytes();
    std::filesystem::remove(timelinePath());

    fake::FakeService::Options refusing;
    refusing.v11 = fake::FakeService::Options::V11::Refuse;
    refusing.v2Text.htmlEscaped = false;  // the reading of v2 that differs most from v1.1
    fake::FakeService today(refusing);
    today.addUser(user);
    today.setTimeline(kAccount, timeline);
    const ScopedSeams scoped = requestsTo(today);
    const auto box = run();

    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, QStringLiteral("All posts saved"));
    EXPECT_EQ(fileBytes(), overV11);
    EXPECT_THAT(fileBytes(), ::testing::EndsWith("\n\n\nTotal Number of Tweets saved: 3200\n"));
    EXPECT_EQ(today.connectionsFor("/2/users/" + user.id + "/tweets"), 1u);
    EXPECT_EQ(today.usageRequests(), 0u);  // the export stays at its floor of requests
    // The switch's one line, and what the export read over v2: the walk's posts (3,200 of the
    // account's 3,300, in 32 pages) and the account looked up. Over v1.1 nothing was counted.
    const std::vector<std::string> err = console_.err();
    ASSERT_EQ(err.size(), 2u);
    EXPECT_THAT(err[0], ::testing::StartsWith("twitter: the service refused the v1.1 REST "
                                              "endpoints (HTTP 403 from users/show: "));
    EXPECT_THAT(err[0], ::testing::EndsWith(" (code 453)); using API v2 from now on"));
    EXPECT_EQ(err[1],
              "Get User Tweets: the export read 3,200 posts and 1 account over API v2 (the "
              "service charges each at most once a day)");
}

// The box that shows a failed export: a warning under the job's name with the report that
// standard error has (its last line, without the tag).
void expectFailureBox(const std::optional<MessageBoxCatcher::Seen>& box,
                      const std::vector<std::string>& err) {
    ASSERT_TRUE(box.has_value());
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(box->title, QStringLiteral("Get User Tweets"));
    EXPECT_EQ(box->icon, QMessageBox::Warning);
    EXPECT_EQ("Pelloran failure: " + box->text.toStdString(), err.back());
}

TEST_F(UserPage, FailuresReachTheReportAndTheWindowAndStartNoWorker) {
    chooseDestination();

    // Nothing typed: the empty name goes to the lookup, which fails; nothing is written.
    const auto lookupFailed = run();
    expectFailureBox(lookupFailed, console_.err());
    EXPECT_THAT(console_.err(), Contains(HasSubstr("User not found.")));
    EXPECT_EQ(fileBytes(), "<missing>");

    // A protected account: the header stays, and the service's message is in the report.
    fake::FakeTimeline timeline;
    timeline.isProtected = true;
    setTimeline(timeline);
    window_->processingBar()->set(42);
    QTest::keyClicks(page_->myDestination(), kAccount);
    const auto walkFailed = run();
    expectFailureBox(walkFailed, console_.err());
    EXPECT_THAT(console_.err(), Contains(HasSubstr("Not authorized.")));
    EXPECT_EQ(fileBytes(), "Twitter Username: PelloranDev\n# of Followers: 1234\n\n");
    EXPECT_EQ(window_->processingBar()->get(), 42);
    EXPECT_EQ(startedLines(), 0);

    // The window stays usable: the next Run works.
    setStatuses({"now public"});
    const auto done = run();
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->text, QStringLiteral("All posts saved"));
    EXPECT_EQ(startedLines(), 1);
}

// Today's answers over v2, through the page: the typed "@name" finds the account, and an
// account that is not there, or usage that is spent, fails the export with the service's words.
TEST_F(UserPage, OverV2TheTypedAtFindsTheAccountAndRefusalsSayWhy) {
    fake::FakeUser user;
    user.screenName = kAccount;
    fake::FakeService::Options refusing;
    refusing.v11 = fake::FakeService::Options::V11::Refuse;
    fake::FakeService today(refusing);
    today.addUser(user);
    fake::FakeTimeline timeline;
    timeline.statuses = fake::makeTimeline(150, user);
    timeline.spentOnPage = 2;  // the cap is reached during the walk
    today.setTimeline(kAccount, timeline);
    const ScopedSeams scoped = requestsTo(today);
    chooseDestination();

    QTest::keyClicks(page_->myDestination(), "@nobody");
    const auto notFound = run();
    expectFailureBox(notFound, console_.err());
    EXPECT_THAT(console_.err(), Contains(HasSubstr("no account named nobody: Could not find user "
                                                   "with username: [nobody].")));
    EXPECT_EQ(fileBytes(), "<missing>");

    page_->myDestination()->clear();
    QTest::keyClicks(page_->myDestination(), "@" + QString(kAccount));
    const auto spent = run();
    expectFailureBox(spent, console_.err());
    EXPECT_THAT(console_.err(),
                Contains(HasSubstr("HTTP 429 from users/tweets: UsageCapExceeded: Usage cap "
                                   "exceeded: Monthly product cap; the app's API usage is spent")));
    EXPECT_THAT(fileBytes(), ::testing::StartsWith("Twitter Username: PelloranDev\n"));
    EXPECT_THAT(fileBytes(), ::testing::Not(HasSubstr("Total Number of Tweets saved")));
    EXPECT_EQ(startedLines(), 0);
    // What the failed walk had read is charged all the same: said before the failure report.
    const std::vector<std::string> err = console_.err();
    ASSERT_GE(err.size(), 2u);
    EXPECT_EQ(err[err.size() - 2],
              "Get User Tweets: the export read 100 posts and 1 account over API v2 (the service "
              "charges each at most once a day)");
}

struct Destination {
    const char* name;
    QString base;                                         // in the test's folder
    std::function<void(const std::string& txt)> prepare;  // arranges the timeline file's place
    const char* reason;                                   // part of the report; "" when it works
};

void PrintTo(const Destination& row, std::ostream* os) {
    *os << row.name;
}

class UserPageDestination : public UserPage, public testing::WithParamInterface<Destination> {};

// Names with blanks, quotes, a line end or letters beyond ASCII are used as given; a timeline file
// that cannot be written fails the export with its box, keeping what the file held.
TEST_P(UserPageDestination, IsUsedAsGivenOrFailsWithABox) {
    const Destination& d = GetParam();
    const QString base = dir_.filePath(d.base);
    const std::string txt = (base + ".txt").toStdString();
    if (d.prepare) {
        d.prepare(txt);
    }
    setStatuses({"one", "two"});
    {
        SaveDialogStub dialog(base);
        QTest::mouseClick(page_->getDest()->button(), Qt::LeftButton);
    }
    QTest::keyClicks(page_->myDestination(), kAccount);
    const auto box = run();

    ASSERT_TRUE(box.has_value());
    if (*d.reason == '\0') {
        EXPECT_EQ(box->text, QStringLiteral("All posts saved"));
        std::ifstream in(txt, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(bytes.str(), block({"one", "two"}, 2));
        EXPECT_THAT(console_.err(), IsEmpty());
    } else {
        expectFailureBox(box, console_.err());
        EXPECT_THAT(console_.err().back(), HasSubstr(d.reason));
        EXPECT_EQ(startedLines(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, UserPageDestination,
    testing::Values(
        Destination{"Blanks", "my tweets  2024", {}, ""},
        Destination{"Quotes", R"(my "dest" x)", {}, ""},
        Destination{"LineEnd", "two\nlines", {}, ""},
        Destination{"BeyondAscii",
                    QString::fromUtf8("caf\xc3\xa9 \xe2\x9c\x93 \xe6\x97\xa5\xe6\x9c\xac"),
                    {},
                    ""},
        Destination{"FileIsADirectory", "export",
                    [](const std::string& txt) { std::filesystem::create_directory(txt); },
                    "Is a directory"},
        Destination{
            "FullDevice", "export",
            [](const std::string& txt) { std::filesystem::create_symlink("/dev/full", txt); },
            "No space left on device"},
        Destination{"MissingFolder", "gone/export", {}, "No such file or directory"}),
    [](const testing::TestParamInfo<Destination>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pelloran::test
