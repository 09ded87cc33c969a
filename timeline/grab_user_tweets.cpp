// SPDX-License-Identifier: Apache-2.0
#include "timeline/grab_user_tweets.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/seams.h"
#include "app/state.h"
#include "gui/information.h"
#include "textio/console.h"
#include "timeline/timeline_file.h"

namespace pelloran {

namespace {

QString savedText(std::uint64_t count) {
    return QStringLiteral("Tweets saved: ") + QString::number(count);
}

// What the export read over API v2, on standard error, once it has ended, however it ended.
void reportReads(const twitter::RestClient& client) {
    const twitter::ReadCounts read = client.v2Reads();
    if (read.posts + read.users > 0) {
        textio::consoleErrorLine("Get User Tweets: the export read " + twitter::readWords(read) +
                                 " over API v2 (the service charges each at most once a day)");
    }
}

// The export up to the total line; `client` is its request client.
void exportTimeline(twitter::RestClient& client, const QString& name) {
    std::uint64_t count = 0;

    // The name goes to the service as typed, an empty one too; over v1.1 a leading @ stays, over
    // v2 the client drops it, since a v2 username never holds one.
    const std::string account = name.toStdString();
    const twitter::User user = client.getUser(account);

    const std::optional<std::string> base = filename.get();
    if (!base) {
        throw std::runtime_error(
            "no destination chosen yet: press \"Click to create a new file\" first");
    }
    TimelineFile file(*base);
    file.writeHeader(user.screen_name, user.followers_count);

    // The walk is asked for the typed name, not the screen name the lookup gave. Fetching the
    // next status is not guarded: a failed page ends the export, keeping what was written.
    twitter::TimelineCursor timeline = client.userTimeline(account);
    while (const std::optional<std::string> status = timeline.next()) {
        processing_bar.set(5);
        try {
            processing_bar.set(processing_bar.get() + 5);
            userTweetCount.set(savedText(count));
            // A text that cannot be written (a lone surrogate) throws here, before any of its
            // line reaches the file.
            const std::string text = twitter::statusText(*status);
            file.writeTweet(text);
            textio::consoleLine(text);
            ++count;
            textio::consoleLine(std::to_string(count));
            tDisplay2.set(QString::fromStdString(text));
            userTweetCount.set(savedText(count));
        } catch (const std::exception&) {
            textio::consoleLine("key error");
        }
    }

    file.writeTotal(count);
}

}  // namespace

void GrabUserTweets(const QString& name) {
    if (!auth)
        throw std::logic_error("the timeline export needs the credentials read at start-up");
    twitter::RestClient client(*auth, seams().rest);
    try {
        exportTimeline(client, name);
    } catch (...) {
        // Before its failure report: what a failed export had read is charged all the same.
        reportReads(client);
        throw;
    }
    reportReads(client);
    gui::showInformation(QStringLiteral("Target User "), QStringLiteral("All posts saved"));
    processing_bar.reset();
}

}  // namespace pelloran
