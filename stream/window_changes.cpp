// SPDX-License-Identifier: Apache-2.0
#include "stream/window_changes.h"

#include <QString>
#include <cstddef>
#include <mutex>
#include <utility>

#include "app/state.h"
#include "gui/gui_queue.h"
#include "stream/stream_status.h"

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

QString tweetText(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString savedText(std::uint64_t total) {
    return QStringLiteral("Tweets saved: ") + QString::number(total);
}

// The changes handed over and not yet shown, merged; at most one showing of them is queued.
struct Waiting {
    std::mutex mutex;
    MergedChanges changes;
    bool queued = false;
};

// Never destroyed: a stream thread may still hand changes over while the process is ending.
Waiting& waiting() {
    static Waiting* const w = new Waiting;
    return *w;
}

void showWaiting() {
    thread_local MergedChanges taken;  // kept, so that the tweet's buffer is reused
    {
        std::lock_guard lock(waiting().mutex);
        std::swap(taken, waiting().changes);
        waiting().changes.clear();
        waiting().queued = false;
    }
    taken.show();
}

}  // namespace

WindowSink guiWindowSink() {
    return [](WindowChanges changes) {
        bool queue = false;
        {
            std::lock_guard lock(waiting().mutex);
            waiting().changes.add(changes);
            queue = !std::exchange(waiting().queued, true);
        }
        // Queued behind whatever the GUI thread has been given before; later changes join it
        // until it runs.
        if (queue) {
            postToGui(showWaiting);
        }
    };
}

void showChanges(const WindowChanges& changes) {
    processing_bar.set(5);
    if (changes.counted) {
        countDisplay(*changes.counted).set(countText(*changes.counted, changes.classCount));
    }
    if (changes.stored) {
        processing_bar.set(static_cast<long long>(changes.total));
        tDisplay.set(tweetText(changes.text));
        tweets.set(savedText(changes.total));
        StreamStatus::get().postStored();
    }
}

void MergedChanges::add(const WindowChanges& changes) {
    if (changes.counted) {
        classCounts_[static_cast<std::size_t>(*changes.counted)] = changes.classCount;
    }
    if (changes.stored) {
        total_ = changes.total;
        text_.assign(changes.text);
        bar_ = static_cast<long long>(changes.total);
    } else {
        bar_ = 5;
    }
}

void MergedChanges::clear() {
    classCounts_ = {};
    total_.reset();
    text_.clear();
    bar_.reset();
}

void MergedChanges::show() const {
    if (!bar_) {
        return;
    }
    for (const SentimentClass c :
         {SentimentClass::Positive, SentimentClass::Neutral, SentimentClass::Negative}) {
        if (const auto count = classCounts_[static_cast<std::size_t>(c)]) {
            countDisplay(c).set(countText(c, *count));
        }
    }
    processing_bar.set(*bar_);
    if (total_) {
        tDisplay.set(tweetText(text_));
        tweets.set(savedText(*total_));
        StreamStatus::get().postStored();
    }
}

}  // namespace pelloran
