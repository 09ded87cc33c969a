#include "stream/get_tweets.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/seams.h"
#include "app/state.h"
#include "gui/information.h"
#include "stream/my_listener.h"
#include "twitter/stream.h"

namespace pelloran {

void getTweets(const QString& query, const QStringList& names) {
    if (names.isEmpty()) {
        showInformation(kStreamTitle, QStringLiteral("Please make the file"));
        return;
    }
    if (query.isEmpty()) {
        showInformation(kStreamTitle, QStringLiteral("Please enter a @username or #hashtag"));
        return;
    }
    if (!auth) {
        throw std::logic_error("no credentials to open a stream with");
    }
    auto stream =
        std::make_shared<twitter::Stream>(*auth, std::make_shared<MyListener>(), seams().stream);
    // Kept before filtering starts: Stop must reach this stream as soon as it can deliver.
    twitter_stream = stream;
    opened_streams.push_back(stream);
    stream->filter(std::vector<std::string>{query.toStdString()});
}

}  // namespace pelloran
