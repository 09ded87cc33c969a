// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "stream/record_file.h"
#include "stream/window_changes.h"
#include "twitter/stream.h"

namespace pelloran {

// The listener of every stream the program opens: stores each message that carries a post as a
// record, counts it by sentiment, and hands what the window is to show to its sink.
class MyListener : public twitter::StreamListener {
  public:
    // The polarity of a tweet text, in [-1, 1].
    using Scorer = std::function<double(std::string_view text)>;
    // Takes, on the stream's thread, the description of a failure that the user must hear of.
    using FailureSink = std::function<void(std::string report)>;

    MyListener();  // scores with the process's analyser and shows on the GUI thread
    // `mended` takes the report of a record file mended at its end: its last record completed,
    // or cut back to its last whole record.
    MyListener(Scorer scorer, WindowSink sink, FailureSink failures = {}, FailureSink mended = {});

    // Answers true once the message is stored; on any failure writes "Error on_data: <why>" and
    // answers nothing. Either way the sink gets the message's window changes. A failure from the
    // record file on (not a message without the fields, such as a notice) also goes to standard
    // error (the failure report) and to the failure sink, once for a run of messages that fail
    // alike. The first time it opens a record file, it mends the end of a record that a killed
    // run left cut short at its end (RecordFile::mendEnd), and reports that (standard error and
    // the mended sink).
    std::optional<bool> on_data(std::string_view raw) override;

    // The process's analyser, as a scorer.
    static Scorer analyserScorer();

  private:
    void handle(std::string_view raw, WindowChanges& changes);
    void mendOnFirstOpen(RecordFile& file);

    Scorer scorer_;
    WindowSink sink_;
    FailureSink failures_;
    FailureSink mended_;
    std::string lastFailure_;       // told to the failure sink, until a message is stored again
    std::set<std::string> opened_;  // the record files this listener has opened
};

}  // namespace pelloran
