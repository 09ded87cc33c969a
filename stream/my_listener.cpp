// SPDX-License-Identifier: Apache-2.0
#include "stream/my_listener.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/state.h"
#include "records/record_format.h"
#include "stream/message_fields.h"
#include "stream/record_file.h"
#include "textio/console.h"
#include "textio/utf8_checker.h"

namespace pelloran {
namespace {

struct ClassInfo {
    SentimentClass sentiment;
    std::atomic<std::uint64_t>& counter;
    std::string_view line;
};

const ClassInfo& classify(double polarity) {
    static const ClassInfo positive{SentimentClass::Positive, sentimentPos, kPositiveLine};
    static const ClassInfo neutral{SentimentClass::Neutral, sentimentNeu, kNeutralLine};
    static const ClassInfo negative{SentimentClass::Negative, sentimentNeg, kNegativeLine};
    if (polarity > 0) {
        return positive;
    }
    return polarity == 0 ? neutral : negative;
}

}  // namespace

MyListener::MyListener(Scorer scorer, WindowSink sink, FailureSink failures, FailureSink mended)
    : scorer_(std::move(scorer))
    , sink_(std::move(sink))
    , failures_(std::move(failures))
    , mended_(std::move(mended)) {}

std::optional<bool> MyListener::on_data(std::string_view raw) {
    std::lock_guard lock(RecordFile::lock());
    WindowChanges changes;
    std::optional<bool> answer;
    std::optional<std::string> failure;  // one the user must hear of
    try {
        handle(raw, changes);
        answer = true;
    } catch (const FieldNotFound& e) {
        // Not a post (a notice, a deletion): nothing the user has to act on.
        textio::consoleLine("Error on_data: " + std::string(e.what()));
    } catch (const std::exception& e) {
        failure = e.what();
        textio::consoleLine("Error on_data: " + *failure);
    } catch (...) {
        failure = "unknown failure";
        textio::consoleLine("Error on_data: " + *failure);
    }
    // Under the lock, so that the changes of successive messages reach the sink in their order.
    sink_(std::move(changes));
    if (answer) {
        lastFailure_.clear();
    } else if (failure && *failure != lastFailure_) {
        // A record file that cannot be written fails every message alike: told once, on standard
        // error as every failure is, and in the window.
        lastFailure_ = *failure;
        textio::reportFailure(*failure);
        if (failures_) {
            failures_(std::move(*failure));
        }
    }
    return answer;
}

// Each listener serves one Run, so this is a Run's first record for the file: a file that a
// killed run left ending inside a record is mended before anything follows that piece.
void MyListener::mendOnFirstOpen(RecordFile& file) {
    if (!opened_.insert(file.path()).second) {
        return;
    }
    const RecordEndVerdict verdict = file.mendEnd();
    if (verdict.mend == RecordEndVerdict::Mend::Keep) {
        return;
    }
    std::string report = "the record file " + file.path() +
                         " ended inside a record, left by a run that was stopped: ";
    if (verdict.mend == RecordEndVerdict::Mend::Complete) {
        report += "its last record completed with the " +
                  std::to_string(verdict.completion.size()) + " bytes of line ends it lacked";
    } else {
        report +=
            "cut back to its last whole record, " + std::to_string(verdict.cut) + " bytes cut off";
    }
    textio::reportFailure(report);
    if (mended_) {
        mended_(report);
    }
}

// Step by step; `changes` collects what is to be shown as far as the message got.
void MyListener::handle(std::string_view raw, WindowChanges& changes) {
    const MessageFields fields = cutMessage(raw);

    const std::optional<std::string> base = filename.get();
    if (!base) {
        throw std::runtime_error("no destination has been chosen");
    }
    RecordFile file(*base);
    mendOnFirstOpen(file);

    const ClassInfo& sentiment = classify(scorer_(fields.text));
    changes.counted = sentiment.sentiment;
    changes.classCount = sentiment.counter.fetch_add(1) + 1;

    thread_local std::string record;  // kept, so that a stream thread reuses its buffer
    record.clear();
    RecordFile::format(record, fields, sentiment.line);
    // The copy of the record file reads it as UTF-8; a record it could not read is not written.
    if (!textio::isValidUtf8(record)) {
        throw std::runtime_error("the record is not valid UTF-8");
    }
    file.append(record);
    file.close();

    changes.total = tweet_count.fetch_add(1) + 1;
    changes.stored = true;
    changes.text = fields.text;
    thread_local std::string lines;
    lines.clear();
    lines.append(fields.user).append(kLineEnd).append(fields.text);
    textio::consoleLine(lines);  // one write, so no other thread's line can fall between the two
}

}  // namespace pelloran
