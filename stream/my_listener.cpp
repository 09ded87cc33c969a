#include "stream/my_listener.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/console.h"
#include "app/gui_queue.h"
#include "app/state.h"
#include "app/utf8_checker.h"
#include "stream/message_fields.h"
#include "stream/record_file.h"
#include "stream/record_lock.h"

namespace pelloran {
namespace {

struct SentimentClass {
    std::atomic<std::uint64_t>& counter;
    DisplayText& display;
    const char* label;
    std::string_view line;
};

const SentimentClass& classify(double polarity) {
    static const SentimentClass positive{sentimentPos, sentimentPostitive,
                                         "Positive : ", "Sentiment: Postive"};
    static const SentimentClass neutral{sentimentNeu, sentimentNeutral,
                                        "Neutral : ", "Sentiment: Neutral"};
    static const SentimentClass negative{sentimentNeg, sentimentNegative,
                                         "Negative : ", "Sentiment: Negative"};
    if (polarity > 0) {
        return positive;
    }
    return polarity == 0 ? neutral : negative;
}

}  // namespace

// The window changes of one message, in the order the handler makes them, as values. They are
// carried out together on the GUI thread (see showLater).
struct MyListener::WindowChanges {
    const SentimentClass* counted = nullptr;  // its display text is to show classCount
    std::uint64_t classCount = 0;
    bool stored = false;  // the bar, the tweet and the total are to show the stored record
    std::uint64_t total = 0;
    std::string text;

    void apply() const {
        setProcessingBar(5);
        if (counted != nullptr) {
            counted->display.set(QString::fromLatin1(counted->label) + QString::number(classCount));
        }
        if (stored) {
            setProcessingBar(static_cast<long long>(total));
            tDisplay.set(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
            tweets.set(QStringLiteral("Tweets saved: ") + QString::number(total));
        }
    }
};

namespace {

// Window changes not yet carried out, in the handlers' order. A call to carry them out is posted
// only when the list was empty, so a burst of messages costs the GUI thread one wake-up, not one
// each.
struct PendingChanges {
    std::mutex mutex;
    std::vector<MyListener::WindowChanges> list;
};

PendingChanges& pending() {
    // Never destroyed: a stream thread may still be handling a message while the process ends.
    static PendingChanges* const changes = new PendingChanges;
    return *changes;
}

}  // namespace

void MyListener::showLater(WindowChanges changes) {
    bool first = false;
    {
        std::lock_guard lock(pending().mutex);
        first = pending().list.empty();
        pending().list.push_back(std::move(changes));
    }
    if (first) {
        postToGui([] {
            std::vector<WindowChanges> batch;
            {
                std::lock_guard lock(pending().mutex);
                batch.swap(pending().list);
            }
            for (const WindowChanges& c : batch) {
                c.apply();
            }
        });
    }
}

MyListener::MyListener(Scorer scorer) : scorer_(std::move(scorer)) {}

std::optional<bool> MyListener::on_data(std::string_view raw) {
    std::lock_guard lock(recordLock());
    WindowChanges changes;
    std::optional<bool> answer;
    try {
        handle(raw, changes);
        answer = true;
    } catch (const std::exception& e) {
        consoleLine("Error on_data: " + std::string(e.what()));
    } catch (...) {
        consoleLine("Error on_data: unknown failure");
    }
    showLater(std::move(changes));
    return answer;
}

// Step by step; `changes` collects what is to be shown as far as the message got.
void MyListener::handle(std::string_view raw, WindowChanges& changes) const {
    const MessageFields fields = cutMessage(raw);

    std::optional<std::string> base = filename.get();
    if (!base) {
        throw std::runtime_error("no destination has been chosen");
    }
    base->append(kRecordSuffix);
    RecordFile file(std::move(*base));

    const SentimentClass& sentiment = classify(scorer_(fields.text));
    changes.counted = &sentiment;
    changes.classCount = sentiment.counter.fetch_add(1) + 1;

    thread_local std::string record;  // kept, so that a stream thread reuses its buffer
    record.clear();
    appendRecord(record, fields, sentiment.line);
    // The copy of the record file reads it as UTF-8; a record it could not read is not written.
    if (!isValidUtf8(record)) {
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
    consoleLine(lines);  // one write, so no other thread's line can fall between the two
}

}  // namespace pelloran
