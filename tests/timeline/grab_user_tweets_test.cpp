// SPDX-License-Identifier: Apache-2.0
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/seams.h"
#include "app/state.h"
#include "gui/gui_queue.h"
#include "gui/progress_bar.h"
#include "stream/window_changes.h"
#include "tests/timeline/timeline_env.h"
#include "timeline/grab_user_tweets.h"
#include "twitter/api_error.h"
#include "twitter/service_context.h"

namespace pelloran::test {
namespace {

using ::testing::AllOf;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

using ExportTest = TimelineEnv;

std::vector<std::string> screenNamesAsked(const fake::FakeService& service,
                                          const std::string& path) {
    std::vector<std::string> names;
    for (const fake::RequestRecord& r : service.requests()) {
        if (r.path == path) {
            const auto it = r.params.find("screen_name");
            names.push_back(it == r.params.end() ? "<none>" : it->second);
        }
    }
    return names;
}

const std::string kShow = "/1.1/users/show.json";
const std::string kTimeline = "/1.1/statuses/user_timeline.json";

struct FileCase {
    const char* name;
    std::vector<std::string> statuses;  // as the walk delivers them
    std::string file;                   // the whole timeline file afterwards
    std::vector<std::string> out;       // console lines
    QString counter;                    // userTweetCount afterwards
    QString display;                    // tDisplay2 afterwards
};

void PrintTo(const FileCase& row, std::ostream* os) {
    *os << row.name;
}

const std::string kBad = TimelineEnv::kUnwritable;

class ExportFile : public TimelineEnv, public testing::WithParamInterface<FileCase> {};

TEST_P(ExportFile, WritesOneBlockAndShowsProgress) {
    const FileCase& c = GetParam();
    std::filesystem::remove(timelinePath());
    userTweetCount.set({});
    tDisplay2.set({});
    setStatuses(c.statuses);
    const std::size_t linesBefore = console_.out().size();
    processing_bar.set(42);

    const auto box = exportAs(QString::fromLatin1(kAccount));

    EXPECT_EQ(fileBytes(), c.file);
    const std::vector<std::string> out = console_.out();
    EXPECT_THAT(std::vector<std::string>(out.begin() + static_cast<long>(linesBefore), out.end()),
                ElementsAreArray(c.out));
    EXPECT_EQ(userTweetCount.get(), c.counter);
    EXPECT_EQ(tDisplay2.get(), c.display);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, QStringLiteral("Target User "));
    EXPECT_EQ(box->text, QStringLiteral("All posts saved"));
    EXPECT_EQ(box->icon, QMessageBox::Information);
    EXPECT_EQ(processing_bar.get(), 0);
    EXPECT_FALSE(timelineFileOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ExportFile,
    testing::ValuesIn(std::vector<FileCase>{
        {"NoStatuses",
         {},
         "Twitter Username: PelloranDev\n# of Followers: 1234\n\n\n\n"
         "Total Number of Tweets saved: 0\n",
         {},
         "",
         ""},
        {"SeveralInTheWalksOrderUtf8",
         {"First post", "Caf\u00e9 \u2615 na\u00efve \U0001F600", "a <b> & \"c\" \\ / d"},
         "Twitter Username: PelloranDev\n# of Followers: 1234\n\n"
         "Tweet: First post\n"
         "Tweet: Caf\xc3\xa9 \xe2\x98\x95 na\xc3\xafve \xf0\x9f\x98\x80\n"
         "Tweet: a <b> & \"c\" \\ / d\n"
         "\n\nTotal Number of Tweets saved: 3\n",
         {"First post", "1", "Caf\u00e9 \u2615 na\u00efve \U0001F600", "2", "a <b> & \"c\" \\ / d",
          "3"},
         "Tweets saved: 3",
         "a <b> & \"c\" \\ / d"},
        {"LineBreaksSpanSeveralLines",
         {"one\ntwo\n\nthree", "after"},
         "Twitter Username: PelloranDev\n# of Followers: 1234\n\n"
         "Tweet: one\ntwo\n\nthree\n"
         "Tweet: after\n"
         "\n\nTotal Number of Tweets saved: 2\n",
         {"one\ntwo\n\nthree", "1", "after", "2"},
         "Tweets saved: 2",
         "after"},
        {"UnwritableInTheMiddleFailsAlone",
         {"before", kBad, "after"},
         "Twitter Username: PelloranDev\n# of Followers: 1234\n\n"
         "Tweet: before\n"
         "Tweet: after\n"
         "\n\nTotal Number of Tweets saved: 2\n",
         {"before", "1", "key error", "after", "2"},
         "Tweets saved: 2",
         "after"},
        {"UnwritableLastLeavesTheCounterAsBeforeItsWrite",
         {"before", kBad},
         "Twitter Username: PelloranDev\n# of Followers: 1234\n\n"
         "Tweet: before\n"
         "\n\nTotal Number of Tweets saved: 1\n",
         {"before", "1", "key error"},
         "Tweets saved: 1",
         "before"},
        {"EveryStatusUnwritableStillEndsWithTheTotal",
         {kBad, kBad},
         "Twitter Username: PelloranDev\n# of Followers: 1234\n\n\n\n"
         "Total Number of Tweets saved: 0\n",
         {"key error", "key error"},
         "Tweets saved: 0",
         ""},
    }),
    [](const testing::TestParamInfo<FileCase>& row) { return std::string(row.param.name); });

TEST_F(ExportTest, AppendsABlockPerExportAfterWhatTheFileHeld) {
    std::ofstream(timelinePath()) << "kept line\n";
    setStatuses({"one", "two"});
    exportAs(QString::fromLatin1(kAccount));
    setStatuses({});
    exportAs(QString::fromLatin1(kAccount));

    EXPECT_EQ(fileBytes(), "kept line\n" + block({"one", "two"}, 2) + block({}, 0));
    // An export without statuses leaves the counter and the display as the last one left them.
    EXPECT_EQ(userTweetCount.get(), QStringLiteral("Tweets saved: 2"));
    EXPECT_EQ(tDisplay2.get(), QStringLiteral("two"));
}

TEST_F(ExportTest, WindowUpdatesHandedOverMeanwhileRunUnderTheMessageBeforeTheReset) {
    setStatuses({"one"});
    std::string fileWhenRun;
    long long barWhenRun = -1;
    std::thread stream([&] {
        gui::postToGui([&] {
            fileWhenRun = fileBytes();
            barWhenRun = processing_bar.get();
            processing_bar.set(77);
        });
    });
    stream.join();

    exportAs(QString::fromLatin1(kAccount));

    EXPECT_EQ(fileWhenRun, block({"one"}, 1));  // the export had finished its file
    EXPECT_EQ(barWhenRun, 10);
    EXPECT_EQ(processing_bar.get(), 0);
}

// A stream's window changes, merged while the export holds the GUI thread, are shown in their
// order under the closing message: after the export's own bar, before its reset.
TEST_F(ExportTest, StreamChangesHandedOverMeanwhileShowUnderTheMessageBeforeTheReset) {
    setStatuses({"one"});
    long long barWhenLooked = -1;
    QString shownWhenLooked;
    std::thread stream([&] {
        const WindowSink sink = guiWindowSink();
        sink({SentimentClass::Positive, 1, true, 1, "first"});
        sink({SentimentClass::Negative, 1, true, 2, "second"});
        sink({SentimentClass::Negative, 2, true, 3, "third"});
        gui::postToGui([&] {
            barWhenLooked = processing_bar.get();
            shownWhenLooked = tDisplay.get();
        });
    });
    stream.join();

    exportAs(QString::fromLatin1(kAccount));

    EXPECT_EQ(barWhenLooked, 3);
    EXPECT_EQ(shownWhenLooked, QStringLiteral("third"));
    EXPECT_EQ(tweets.get(), QStringLiteral("Tweets saved: 3"));
    EXPECT_EQ(sentimentNegative.get(), QStringLiteral("Negative : 2"));
    EXPECT_EQ(processing_bar.get(), 0);
}

// Changes handed over in the message's last moment, just before it is dismissed, still come
// before the reset.
TEST_F(ExportTest, StreamChangesHandedOverAsTheMessageIsDismissedComeBeforeTheReset) {
    setStatuses({"one"});
    const WindowSink sink = guiWindowSink();
    QTimer dismiss;
    dismiss.setInterval(1);
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            dismiss.stop();
            sink({SentimentClass::Neutral, 4, true, 9, "last moment"});
            box->button(QMessageBox::Ok)->click();
        }
    });
    dismiss.start();

    GrabUserTweets(QString::fromLatin1(kAccount));

    EXPECT_EQ(tDisplay.get(), QStringLiteral("last moment"));
    EXPECT_EQ(processing_bar.get(), 0);
}

TEST_F(ExportTest, AsksForTheNameAsTypedAndWritesTheLookedUpScreenName) {
    setStatuses({"hello"});
    exportAs(QStringLiteral("pellorandev"));

    EXPECT_EQ(fileBytes(), block({"hello"}, 1));
    EXPECT_THAT(screenNamesAsked(service_, kShow), ElementsAre("pellorandev"));
    EXPECT_THAT(screenNamesAsked(service_, kTimeline), AllOf(Not(IsEmpty()), Each("pellorandev")));
}

// A loopback port that refuses connections for as long as this lives: bound, so nothing else
// can take it, but not listening.
class ClosedPort {
  public:
    ClosedPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("cannot bind a loopback port");
        port_ = ntohs(address.sin_port);
    }
    ~ClosedPort() { close(fd_); }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return port_; }

  private:
    int fd_;
    int port_ = 0;
};

struct LookupFailure {
    const char* label;
    QString name;
    enum { Fine, WrongCredentials, NoServer } setup;
    twitter::ApiError::Kind kind;
    long httpStatus;
};

void PrintTo(const LookupFailure& row, std::ostream* os) {
    *os << row.label;
}

class FailedLookup : public TimelineEnv, public testing::WithParamInterface<LookupFailure> {};

TEST_P(FailedLookup, WritesNothing) {
    const LookupFailure& c = GetParam();
    const ClosedPort closedPort;
    if (c.setup == LookupFailure::NoServer)
        seams().rest.baseUrl = "http://127.0.0.1:" + std::to_string(closedPort.port());
    auth = std::make_shared<const twitter::Auth>(
        c.setup == LookupFailure::WrongCredentials
            ? twitter::Auth("wrong key", "wrong secret").withAccessToken("t", "s")
            : fake::fakeAuth());
    setStatuses({"never written"});
    processing_bar.set(42);
    const std::size_t asked = screenNamesAsked(service_, kShow).size();
    MessageBoxCatcher catcher;

    try {
        GrabUserTweets(c.name);
        ADD_FAILURE() << "the export did not fail";
    } catch (const twitter::ApiError& e) {
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_EQ(e.httpStatus(), c.httpStatus);
    }

    if (c.setup == LookupFailure::Fine) {
        EXPECT_EQ(screenNamesAsked(service_, kShow).back(), c.name.toStdString());
    }
    EXPECT_EQ(screenNamesAsked(service_, kShow).size() - asked,
              c.setup == LookupFailure::NoServer ? 0u : 1u);
    EXPECT_THAT(screenNamesAsked(service_, kTimeline), IsEmpty());
    EXPECT_EQ(fileBytes(), "<missing>");
    EXPECT_THAT(console_.out(), IsEmpty());
    EXPECT_EQ(processing_bar.get(), 42);
    EXPECT_FALSE(catcher.seen().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedLookup,
    testing::ValuesIn(std::vector<LookupFailure>{
        {"UnknownAccount", "NoSuchAccount", LookupFailure::Fine, twitter::ApiError::Kind::Http,
         404},
        {"LeadingAtIsSentAlong", "@PelloranDev", LookupFailure::Fine, twitter::ApiError::Kind::Http,
         404},
        {"EmptyNameIsSentAlong", "", LookupFailure::Fine, twitter::ApiError::Kind::Http, 404},
        {"CredentialsRefused", "PelloranDev", LookupFailure::WrongCredentials,
         twitter::ApiError::Kind::Http, 401},
        {"NoServer", "PelloranDev", LookupFailure::NoServer, twitter::ApiError::Kind::Transport, 0},
    }),
    [](const testing::TestParamInfo<LookupFailure>& row) { return std::string(row.param.label); });

TEST_F(ExportTest, WithoutADestinationFailsAfterTheLookupAndWritesNothing) {
    filename.clear();
    setStatuses({"never written"});
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));

    EXPECT_THROW(GrabUserTweets(QString::fromLatin1(kAccount)), std::runtime_error);

    EXPECT_TRUE(QDir(dir_.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QDir::setCurrent(cwd);
    EXPECT_THAT(screenNamesAsked(service_, kShow), ElementsAre(kAccount));
    EXPECT_THAT(screenNamesAsked(service_, kTimeline), IsEmpty());
    EXPECT_THAT(console_.out(), IsEmpty());
}

struct WalkFailure {
    const char* name;
    bool isProtected;
    std::optional<fake::RequestFault> fault;  // on the timeline's requests
    long httpStatus;
    std::size_t linesKept;
    long long bar;               // 42 was set before the export
    bool ignoresPaging = false;  // the service answers the first page again and again
};

void PrintTo(const WalkFailure& row, std::ostream* os) {
    *os << row.name;
}

class FailedWalk : public TimelineEnv, public testing::WithParamInterface<WalkFailure> {};

TEST_P(FailedWalk, KeepsTheHeaderAndTheLinesSoFarAndClosesTheFile) {
    const WalkFailure& c = GetParam();
    std::filesystem::remove(timelinePath());
    fake::FakeUser user;
    user.screenName = kAccount;
    fake::FakeTimeline timeline;
    timeline.statuses = fake::makeTimeline(250, user);
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < timeline.statuses.size(); ++i) {
        timeline.statuses[i].text = "status " + std::to_string(i);
        if (i < c.linesKept)
            kept.push_back(timeline.statuses[i].text);
    }
    timeline.isProtected = c.isProtected;
    timeline.ignoresPaging = c.ignoresPaging;
    setTimeline(timeline);
    if (c.fault)
        service_.failRequests(kTimeline, *c.fault);
    processing_bar.set(42);
    MessageBoxCatcher catcher;

    try {
        GrabUserTweets(QString::fromLatin1(kAccount));
        ADD_FAILURE() << "the export did not fail";
    } catch (const twitter::ApiError& e) {
        EXPECT_EQ(e.httpStatus(), c.httpStatus);
        if (c.isProtected) {
            EXPECT_EQ(e.serviceMessage(), "Not authorized.");
            EXPECT_THAT(e.what(), HasSubstr("Not authorized."));
        }
    }

    std::string header = block(kept, 0);
    header.resize(header.find("\n\nTotal"));
    EXPECT_EQ(fileBytes(), header);
    EXPECT_FALSE(timelineFileOpen());
    EXPECT_EQ(processing_bar.get(), c.bar);
    EXPECT_FALSE(catcher.seen().has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedWalk,
                         testing::ValuesIn(std::vector<WalkFailure>{
                             {"ServerErrorFromTheSecondPageOn", false,
                              fake::RequestFault::answer(500, 2, true), 500, 200, 10},
                             {"ServerErrorFromTheFirstPageOn", false,
                              fake::RequestFault::answer(500, 1, true), 500, 0, 42},
                             {"ProtectedAccount", true, std::nullopt, 401, 0, 42},
                             // Without the check the walk would loop for ever, the file growing.
                             {"MaxIdIgnored", false, std::nullopt, 0, 200, 10, true},
                         }),
                         [](const testing::TestParamInfo<WalkFailure>& row) {
                             return std::string(row.param.name);
                         });

enum class Api { V11, V2 };

struct PageRetry {
    const char* name;
    Api api;
    fake::RequestFault fault;      // on the timeline's requests
    std::size_t linesKept;         // kPosts: the export completes
    std::vector<long long> waits;  // ms
};

void PrintTo(const PageRetry& row, std::ostream* os) {
    *os << row.name;
}

// The account of 450 posts whose second page fails: v1.1 serves pages of 200, v2 of 100.
class RetriedPage : public TimelineEnv, public testing::WithParamInterface<PageRetry> {
  protected:
    static constexpr std::size_t kPosts = 450;

    static fake::FakeService::Options mode(Api api) {
        fake::FakeService::Options o;
        if (api == Api::V2)
            o.v11 = fake::FakeService::Options::V11::Refuse;
        return o;
    }

    fake::FakeService svc{mode(GetParam().api)};
};

TEST_P(RetriedPage, IsAskedAgainAndTheExportCompletesOrEndsAsBeforeAfterTheLastTry) {
    const PageRetry& c = GetParam();
    std::filesystem::remove(timelinePath());
    fake::FakeUser user;
    user.screenName = kAccount;
    user.followersCount = kFollowers;
    svc.addUser(user);
    fake::FakeTimeline timeline;
    timeline.statuses = fake::makeTimeline(kPosts, user);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < kPosts; ++i) {
        timeline.statuses[i].text = "status " + std::to_string(i);
        texts.push_back(timeline.statuses[i].text);
    }
    svc.setTimeline(kAccount, timeline);
    const std::string pages = c.api == Api::V11 ? kTimeline : "/2/users/" + user.id + "/tweets";
    svc.failRequests(pages, c.fault);
    Seams to = seams();
    to.rest.baseUrl = svc.baseUrl();
    to.rest.v2BaseUrl = svc.baseUrl();
    to.rest.context = std::make_shared<twitter::ServiceContext>();
    const ScopedSeams scoped(std::move(to));
    MessageBoxCatcher catcher;

    bool failed = false;
    try {
        GrabUserTweets(QString::fromLatin1(kAccount));
    } catch (const twitter::ApiError&) {
        failed = true;
    }

    if (c.linesKept == kPosts) {
        EXPECT_FALSE(failed);
        EXPECT_EQ(fileBytes(), block(texts, static_cast<int>(kPosts)));
        EXPECT_TRUE(catcher.seen().has_value());
    } else {
        // As an export ends today: the header and the lines so far, no total, no message.
        EXPECT_TRUE(failed);
        texts.resize(c.linesKept);
        std::string header = block(texts, 0);
        header.resize(header.find("\n\nTotal"));
        EXPECT_EQ(fileBytes(), header);
        EXPECT_FALSE(catcher.seen().has_value());
        std::size_t asked = 0;
        for (const fake::RequestRecord& r : svc.requests())
            asked += r.path == pages ? 1u : 0u;
        EXPECT_EQ(asked, 1 + 1 + c.waits.size());  // the first page, and each try of the second
    }
    EXPECT_FALSE(timelineFileOpen());
    std::vector<long long> waited;
    for (const std::chrono::milliseconds wait : retryWaits_)
        waited.push_back(wait.count());
    EXPECT_EQ(waited, c.waits);
    const std::vector<std::string> said = console_.errWith("; trying again in ");
    ASSERT_EQ(said.size(), c.waits.size());
    for (std::size_t i = 0; i < said.size(); ++i) {
        EXPECT_THAT(said[i],
                    AllOf(::testing::StartsWith("twitter: "),
                          HasSubstr(c.api == Api::V11 ? "statuses/user_timeline" : "users/tweets"),
                          ::testing::EndsWith(std::to_string(c.waits[i] / 1000) + " s")));
    }
}

const std::vector<long long> kOneWait{1'000};
const std::vector<long long> kEveryWait{1'000, 2'000, 4'000};

INSTANTIATE_TEST_SUITE_P(
    Faults, RetriedPage,
    testing::ValuesIn(std::vector<PageRetry>{
        {"V11ServerErrorOnce", Api::V11, fake::RequestFault::answer(500, 2), 450, kOneWait},
        {"V11DroppedOnce", Api::V11, fake::RequestFault::drop(2), 450, kOneWait},
        {"V11ServerErrorForGood", Api::V11, fake::RequestFault::answer(500, 2, true), 200,
         kEveryWait},
        {"V11RateLimitedAtOnce", Api::V11, fake::RequestFault::answer(429, 2), 200, {}},
        {"V2ServerErrorOnce", Api::V2, fake::RequestFault::answer(500, 2), 450, kOneWait},
        {"V2DroppedOnce", Api::V2, fake::RequestFault::drop(2), 450, kOneWait},
        {"V2DroppedForGood", Api::V2, fake::RequestFault::drop(2, true), 100, kEveryWait},
    }),
    [](const testing::TestParamInfo<PageRetry>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace pelloran::test
