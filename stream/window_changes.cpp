#include "stream/window_changes.h"

#include <QString>
#include <utility>

#include "app/state.h"
#include "gui/gui_queue.h"

namespace pelloran {
namespace {

QString countText(SentimentClass c, std::uint64_t count) {
    const char* label = c == SentimentClass::Positive  ? "Positive : "
                        : c == SentimentClass::Neutral ? "Neutral : "
                                                       : "Negative : ";
    return QString::fromLatin1(label) + QString::number(count);
}

DisplayText& countDisplay(SentimentClass c) {
    switch (c) {
        case SentimentClass::Positive:
            return sentimentPostitive;
        case SentimentClass::Neutral:
            return sentimentNeutral;
        case SentimentClass::Negative:
            break;
    }
    return sentimentNegative;
}

}  // namespace

WindowSink guiWindowSink() {
    return [](WindowChanges changes) { postToGui([c = std::move(changes)] { showChanges(c); }); };
}

void showChanges(const WindowChanges& changes) {
    processing_bar.set(5);
    if (changes.counted) {
        countDisplay(*changes.counted).set(countText(*changes.counted, changes.classCount));
    }
    if (changes.stored) {
        processing_bar.set(static_cast<long long>(changes.total));
        tDisplay.set(
            QString::fromUtf8(changes.text.data(), static_cast<qsizetype>(changes.text.size())));
        tweets.set(QStringLiteral("Tweets saved: ") + QString::number(changes.total));
    }
}

}  // namespace pelloran
