// SPDX-License-Identifier: Apache-2.0
#include "sentiment/analyser.h"
#include "stream/my_listener.h"
#include "stream/stream_failures.h"

namespace pelloran {

// Apart from the rest of the listener, so that code which brings its own scorer (tests) needs no
// analyser.
MyListener::Scorer MyListener::analyserScorer() {
    return [](std::string_view text) { return sentiment::Analyser::shared().polarity(text); };
}

MyListener::MyListener()
    : MyListener(analyserScorer(), guiWindowSink(), showRecordFailure, showRecordFileMended) {}

}  // namespace pelloran
