// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the stream job shows and counts, read in one go so that tests compare it whole.

#include <QString>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>

#include "app/state.h"

namespace pelloran::test {

struct StreamState {
    std::uint64_t total = 0, pos = 0, neu = 0, neg = 0;
    QString tweets, positive, neutral, negative, display;
    long long bar = 0;

    static StreamState now() {
        StreamState s;
        s.total = tweet_count;
        s.pos = sentimentPos;
        s.neu = sentimentNeu;
        s.neg = sentimentNeg;
        s.tweets = pelloran::tweets.get();
        s.positive = sentimentPostitive.get();
        s.neutral = sentimentNeutral.get();
        s.negative = sentimentNegative.get();
        s.display = tDisplay.get();
        s.bar = processing_bar.get();
        return s;
    }

    auto tie() const {
        return std::tie(total, pos, neu, neg, tweets, positive, neutral, negative, display, bar);
    }
    bool operator==(const StreamState& other) const { return tie() == other.tie(); }
};

inline void PrintTo(const StreamState& s, std::ostream* os) {
    *os << "{total " << s.total << ", pos " << s.pos << ", neu " << s.neu << ", neg " << s.neg
        << ", tweets '" << s.tweets.toStdString() << "', positive '" << s.positive.toStdString()
        << "', neutral '" << s.neutral.toStdString() << "', negative '" << s.negative.toStdString()
        << "', display '" << s.display.toStdString() << "', bar " << s.bar << "}";
}

// The stream page's display texts and the bar as a new main window leaves them.
inline void resetDisplays() {
    for (gui::DisplayText* text :
         {&tweets, &sentimentPostitive, &sentimentNeutral, &sentimentNegative, &tDisplay}) {
        text->set(QString());
    }
    processing_bar.set(0);
}

inline void resetCounters() {
    tweet_count = 0;
    sentimentPos = 0;
    sentimentNeu = 0;
    sentimentNeg = 0;
}

}  // namespace pelloran::test
