// SPDX-License-Identifier: Apache-2.0
#include "tests/timeline/timeline_env.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/seams.h"
#include "app/state.h"
#include "timeline/grab_user_tweets.h"

namespace pelloran::test {

namespace {

Seams towards(const fake::FakeService& service,
              std::vector<std::chrono::milliseconds>& retryWaits) {
    Seams s = seams();
    s.rest.baseUrl = service.baseUrl();
    s.rest.retrySleep = [&retryWaits](std::chrono::milliseconds wait) {
        retryWaits.push_back(wait);
    };
    return s;
}

}  // namespace

TimelineEnv::TimelineEnv()
    : seams_(towards(service_, retryWaits_)), savedAuth_(auth), savedFilename_(filename.get()) {
    fake::FakeUser user;
    user.screenName = kAccount;
    user.followersCount = kFollowers;
    service_.addUser(user);
    setStatuses({});

    auth = std::make_shared<const twitter::Auth>(fake::fakeAuth());
    filename.set(base());
    window_ = std::make_unique<MainWindow>(QStringLiteral(PELLORAN_TEST_DATA "/banner_square.jpg"));
}

TimelineEnv::~TimelineEnv() {
    window_.reset();
    auth = savedAuth_;
    if (savedFilename_)
        filename.set(*savedFilename_);
    else
        filename.clear();
}

void TimelineEnv::setStatuses(const std::vector<std::string>& texts) {
    fake::FakeUser user;
    user.screenName = kAccount;
    fake::FakeTimeline timeline;
    timeline.statuses = fake::makeTimeline(texts.size(), user);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == kUnwritable) {
            timeline.statuses[i].text = "cut off at ";
            timeline.statuses[i].rawTextSuffix = "\\ud83d";
        } else {
            timeline.statuses[i].text = texts[i];
        }
    }
    setTimeline(std::move(timeline));
}

void TimelineEnv::setTimeline(fake::FakeTimeline timeline) {
    service_.setTimeline(kAccount, std::move(timeline));
}

std::optional<MessageBoxCatcher::Seen> TimelineEnv::exportAs(const QString& name) {
    MessageBoxCatcher catcher;
    GrabUserTweets(name);
    return catcher.seen();
}

std::string TimelineEnv::base() const {
    return dir_.filePath(QStringLiteral("export")).toStdString();
}

std::string TimelineEnv::fileBytes() const {
    std::ifstream in(timelinePath(), std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool TimelineEnv::timelineFileOpen() const {
    namespace fs = std::filesystem;
    const fs::path target = fs::canonical(timelinePath());
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(fd.path(), ec) == target)
            return true;
    }
    return false;
}

std::string TimelineEnv::block(const std::vector<std::string>& tweetTexts, int total) {
    std::ostringstream b;
    b << "Twitter Username: " << kAccount << "\n# of Followers: " << kFollowers << "\n\n";
    for (const std::string& text : tweetTexts)
        b << "Tweet: " << text << "\n";
    b << "\n\nTotal Number of Tweets saved: " << total << "\n";
    return b.str();
}

}  // namespace pelloran::test
