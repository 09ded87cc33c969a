// SPDX-License-Identifier: Apache-2.0
#include "stream/stop.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "app/state.h"
#include "gui/information.h"
#include "stream/get_tweets.h"
#include "stream/record_file.h"
#include "stream/stream_run.h"
#include "stream/stream_status.h"
#include "stream/text_copy.h"
#include "textio/console.h"
#include "twitter/stream.h"

namespace pelloran {

void endStreams() {
    for (const auto& stream : opened_streams) {
        stream->disconnect();
    }
}

void stop() {
    if (!twitter_stream) {
        throw std::logic_error("Stop: no stream has been opened");
    }
    // A second Run opens a second stream without ending the first; Stop ends them all.
    endStreams();
    StreamRun::get().end();
    StreamStatus::get().clear();  // no wait is counting for a stream that has ended
    processing_bar.set(0);
    gui::showInformation(kStreamTitle,
                         QStringLiteral("Stopped Process. Now creating text File with tweets"));
    textio::consoleLine("stopped tweet stream");

    const std::optional<std::string> base = filename.get();
    if (!base) {
        throw std::logic_error("Stop: no destination has been chosen");
    }
    makeTextCopy(RecordFile::pathFor(*base), *base + kTextCopySuffix);

    gui::showInformation(kStreamTitle, QStringLiteral("Text File Created"));
    processing_bar.reset();
}

}  // namespace pelloran
