#include "stream/my_listener.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/console.h"
#include "app/gui_queue.h"
#include "app/progress_bar.h"
#include "app/state.h"
#include "stream/message_fields.h"
#include "stream/record_file.h"
#include "stream/record_lock.h"
#include "stream/utf8.h"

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

void setBar(long long value) {
    if (ProgressBar* bar = processingBar()) {
        bar->set(value);
    }
}

}  // namespace

MyListener::MyListener(Scorer scorer) : scorer_(std::move(scorer)) {}

std::optional<bool> MyListener::on_data(std::string_view raw) {
    std::lock_guard lock(recordLock());
    try {
        handle(raw);
        return true;
    } catch (const std::exception& e) {
        consoleLine("Error on_data: " + std::string(e.what()));
    } catch (...) {
        consoleLine("Error on_data: unknown failure");
    }
    return std::nullopt;
}

void MyListener::handle(std::string_view raw) const {
    postToGui([] { setBar(5); });

    const MessageFields fields = cutMessage(raw);

    const std::optional<std::string> base = filename.get();
    if (!base) {
        throw std::runtime_error("no destination has been chosen");
    }
    RecordFile file(*base + std::string(kRecordSuffix));

    const SentimentClass& sentiment = classify(scorer_(fields.text));
    const std::uint64_t classCount = sentiment.counter.fetch_add(1) + 1;
    postToGui([text = sentiment.label + QString::number(classCount), &display = sentiment.display] {
        display.set(text);
    });

    const std::string record = formatRecord(fields, sentiment.line);
    // The copy of the record file reads it as UTF-8; a record it could not read is not written.
    if (!isValidUtf8(record)) {
        throw std::runtime_error("the record is not valid UTF-8");
    }
    file.append(record);
    file.close();

    const std::uint64_t total = tweet_count.fetch_add(1) + 1;
    postToGui([total, text = QString::fromUtf8(fields.text.data(),
                                               static_cast<qsizetype>(fields.text.size()))] {
        setBar(static_cast<long long>(total));
        tDisplay.set(text);
        tweets.set(QStringLiteral("Tweets saved: ") + QString::number(total));
    });
    std::string lines;
    lines.reserve(fields.user.size() + 1 + fields.text.size());
    lines.append(fields.user).append(kLineEnd).append(fields.text);
    consoleLine(lines);  // one write, so no other thread's line can fall between the two
}

}  // namespace pelloran
