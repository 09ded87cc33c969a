// SPDX-License-Identifier: Apache-2.0
#include "stream/get_tweets.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/seams.h"
#include "app/state.h"
#include "gui/information.h"
#include "stream/my_listener.h"
#include "stream/stream_run.h"
#include "stream/stream_status.h"
#include "twitter/service_context.h"
#include "twitter/stream.h"

namespace pelloran {
namespace {

// What the v1.1 filtered stream tracks: phrases separated by commas, each of 1 to 60 bytes, at
// most 400. They are checked here only once the service has taken a v1.1 stream of this process:
// until then it may well refuse v1.1 and serve the query over v2, and a v1.1 stream that it does
// serve refuses a query past these limits itself (406 or 413), which ends the stream with the
// service's words in the report and the box. Over API v2 the query becomes one rule, measured in
// characters up to the access level's own maximum, which only the service knows: a rule too long
// for it is refused there, and that refusal reaches the report and the box as any refused rule
// does.
constexpr std::size_t kPhraseBytes = 60;
constexpr std::size_t kPhrases = 400;

// Refuses, before any connection, a query that the service would refuse or could not match: one
// holding a control character (a line end pasted in, say), which no rule of either API can hold,
// or, while the stream is known to speak v1.1, one longer than v1.1 tracks.
void checkQuery(const QString& query, bool v11) {
    for (qsizetype at = 0; at < query.size(); ++at) {
        const char16_t c = query[at].unicode();
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            throw std::invalid_argument(
                "the query holds a control character (U+" +
                QString::number(c, 16).rightJustified(4, QLatin1Char('0')).toUpper().toStdString() +
                ") at character " + std::to_string(at + 1) +
                "; type a @username or #hashtag on one line");
        }
    }
    if (!v11)
        return;
    const QStringList phrases = query.split(QLatin1Char(','));
    if (static_cast<std::size_t>(phrases.size()) > kPhrases) {
        throw std::invalid_argument("the query has " + std::to_string(phrases.size()) +
                                    " phrases separated by commas; the service tracks at most " +
                                    std::to_string(kPhrases));
    }
    for (qsizetype i = 0; i < phrases.size(); ++i) {
        const auto bytes = static_cast<std::size_t>(phrases[i].toUtf8().size());
        if (bytes > kPhraseBytes) {
            throw std::invalid_argument(
                (phrases.size() == 1 ? std::string("the query")
                                     : "phrase " + std::to_string(i + 1) + " of the query") +
                " is " + std::to_string(bytes) +
                " bytes long; the service tracks phrases of at most " +
                std::to_string(kPhraseBytes) + " bytes");
        }
    }
}

}  // namespace

void getTweets(const QString& query, const QStringList& names) {
    if (names.isEmpty()) {
        gui::showInformation(kStreamTitle, QStringLiteral("Please make the file"));
        return;
    }
    if (query.isEmpty()) {
        gui::showInformation(kStreamTitle, QStringLiteral("Please enter a @username or #hashtag"));
        return;
    }
    checkQuery(query, twitter::contextOf(seams().stream.context)
                          .apis()
                          .knownToServeV11(twitter::ApiFamily::Stream));
    if (!auth) {
        throw std::logic_error("no credentials to open a stream with");
    }
    twitter::StreamOptions options = seams().stream;
    options.events = pageStreamEvents();
    // Streams that have ended hold nothing Stop needs; letting them go keeps a long session of
    // Run and Stop from piling them up.
    std::erase_if(opened_streams, [](const auto& s) { return !s->running(); });
    options.reads = StreamRun::get().join(!opened_streams.empty(), *auth, options);
    StreamStatus::get().runStarted();
    auto stream = std::make_shared<twitter::Stream>(*auth, std::make_shared<MyListener>(),
                                                    std::move(options));
    // Kept before filtering starts: Stop must reach this stream as soon as it can deliver.
    twitter_stream = stream;
    opened_streams.push_back(stream);
    stream->filter(std::vector<std::string>{query.toStdString()});
}

}  // namespace pelloran
