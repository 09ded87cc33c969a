// SPDX-License-Identifier: Apache-2.0
#include "stream/stream_status.h"

#include <string>
#include <utility>
#include <variant>

#include "gui/gui_queue.h"
#include "stream/stream_failures.h"
#include "stream/stream_run.h"
#include "stream/usage_words.h"
#include "textio/console.h"

namespace pelloran {
namespace {

using std::chrono::milliseconds;
using twitter::StreamWaiting;

class PageStreamEvents : public twitter::StreamEvents {
  public:
    void on_event(const twitter::StreamEvent& event) override {
        if (const auto* gaveUp = std::get_if<twitter::StreamGaveUp>(&event)) {
            const std::string report = "the stream gave up: " + gaveUp->what;
            textio::reportFailure(report);
            showStreamGaveUp(report);
        }
        gui::postToGui([event] { StreamStatus::get().show(event); });
    }
};

QString text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString apiName(twitter::StreamApi api) {
    return api == twitter::StreamApi::V11 ? QStringLiteral("API v1.1") : QStringLiteral("API v2");
}

// The reason phrase of a status the stream meets. Used before the one the answer gave: that one
// may be missing (HTTP/2 has none) or a server library's guess for a status it does not know.
QString usualPhrase(long status) {
    switch (status) {
        case 401:
            return QStringLiteral("Unauthorized");
        case 403:
            return QStringLiteral("Forbidden");
        case 404:
            return QStringLiteral("Not Found");
        case 406:
            return QStringLiteral("Not Acceptable");
        case 409:
            return QStringLiteral("Conflict");
        case 410:
            return QStringLiteral("Gone");
        case 413:
            return QStringLiteral("Payload Too Large");
        case 416:
            return QStringLiteral("Range Not Satisfiable");
        case 420:
            return QStringLiteral("Enhance Your Calm");
        case 429:
            return QStringLiteral("Too Many Requests");
        case 500:
            return QStringLiteral("Internal Server Error");
        case 502:
            return QStringLiteral("Bad Gateway");
        case 503:
            return QStringLiteral("Service Unavailable");
        case 504:
            return QStringLiteral("Gateway Timeout");
        default:
            return {};
    }
}

// "HTTP 420 Enhance Your Calm".
QString httpWords(long status, const std::string& phrase) {
    QString words = QStringLiteral("HTTP ") + QString::number(status);
    QString said = usualPhrase(status);
    if (said.isEmpty()) {
        said = text(phrase);
    }
    if (!said.isEmpty()) {
        words += QLatin1Char(' ') + said;
    }
    return words;
}

// A wait as the line counts it: whole seconds up to 90, then minutes and seconds.
QString waitWords(milliseconds left) {
    const long long seconds = (left.count() + 999) / 1000;
    if (seconds <= 90) {
        return QString::number(seconds) + QStringLiteral(" s");
    }
    QString words = QString::number(seconds / 60) + QStringLiteral(" min");
    if (seconds % 60 != 0) {
        words += QLatin1Char(' ') + QString::number(seconds % 60) + QStringLiteral(" s");
    }
    return words;
}

// What a wait is for, in plain words.
QString waitReason(const StreamWaiting& e) {
    if (e.then == StreamWaiting::Then::AddRule) {
        return QStringLiteral("cannot add the rule");
    }
    switch (e.why) {
        case StreamWaiting::Why::Dropped:
            return QStringLiteral("the connection dropped");
        case StreamWaiting::Why::Stalled:
            return QStringLiteral("no data for ") + waitWords(e.stallTimeout);
        case StreamWaiting::Why::NoAnswer:
            return QStringLiteral("no answer from the service");
        case StreamWaiting::Why::Refused:
            return httpWords(e.status, e.statusText);
        case StreamWaiting::Why::TooManyConnections:
            return QStringLiteral("too many connections");
        case StreamWaiting::Why::TokenRefused:
            return QStringLiteral("the service refused the token");
    }
    return {};
}

}  // namespace

std::shared_ptr<twitter::StreamEvents> pageStreamEvents() {
    return std::make_shared<PageStreamEvents>();
}

StreamStatus& StreamStatus::get() {
    // Never destroyed: queued events may reach it while the process ends.
    static StreamStatus* const status = new StreamStatus;
    return *status;
}

void StreamStatus::bind(QLabel* label) {
    if (timer_) {
        timer_->stop();
    }
    if (reading_) {
        reading_->stop();
    }
    label_ = label;
    shown_ = false;
    label->clear();
    timer_ = new QTimer(label);
    timer_->setInterval(1000);
    QObject::connect(timer_, &QTimer::timeout, label, [this] { tick(); });
    reading_ = new QTimer(label);
    reading_->setInterval(1000);
    QObject::connect(reading_, &QTimer::timeout, label, [this] { showReading(); });
}

void StreamStatus::display(const QString& text) {
    if (label_ && label_->text() != text) {
        label_->setText(text);
        // All of it, where the line has to cut it short.
        label_->setToolTip(text);
    }
}

void StreamStatus::set(const QString& value) {
    shown_ = !value.isEmpty();
    if (shown_) {
        display(value);
    } else {
        showReading();
    }
}

void StreamStatus::showReading() {
    if (shown_) {
        return;
    }
    const StreamRun& run = StreamRun::get();
    display(run.overV2() ? readingLine(run.counts(), run.projectUsage()) : QString());
}

void StreamStatus::runStarted() {
    if (reading_) {
        reading_->start();
    }
    showReading();
}

void StreamStatus::clearEvent() {
    if (timer_) {
        timer_->stop();
    }
    set({});
}

void StreamStatus::clear() {
    if (reading_) {
        reading_->stop();
    }
    clearEvent();
}

void StreamStatus::showWait() {
    const auto left = std::chrono::ceil<milliseconds>(waitEnd_ - clock_());
    if (left.count() <= 0) {
        if (timer_) {
            timer_->stop();
        }
        set(waitReason_ + QStringLiteral(": trying again"));
        return;
    }
    set(waitReason_ + QStringLiteral(": next try in ") + waitWords(left));
}

void StreamStatus::tick() {
    if (counting()) {
        showWait();
    }
}

void StreamStatus::show(const twitter::StreamEvent& event) {
    if (timer_) {
        timer_->stop();
    }
    if (const auto* e = std::get_if<twitter::StreamConnected>(&event)) {
        set(QStringLiteral("connected over ") + apiName(e->api));
    } else if (const auto* r = std::get_if<twitter::StreamReconnected>(&event)) {
        set(QStringLiteral("reconnected over ") + apiName(r->api));
    } else if (const auto* w = std::get_if<StreamWaiting>(&event)) {
        if (w->why == StreamWaiting::Why::TokenRefused) {
            set(waitReason(*w) + QStringLiteral(": fetching a new one"));
        } else if (w->wait < std::chrono::seconds(1)) {
            set(waitReason(*w) + (w->then == StreamWaiting::Then::AddRule
                                      ? QStringLiteral(": trying again")
                                      : QStringLiteral(": reconnecting")));
        } else {
            waitReason_ = waitReason(*w);
            waitEnd_ = clock_() + w->wait;
            showWait();
            if (timer_) {
                timer_->start();
            }
        }
    } else if (std::holds_alternative<twitter::StreamSwitchedToV2>(event)) {
        set(QStringLiteral("the service refused API v1.1: switching to API v2"));
        StreamRun::get().switchedToV2();
    } else if (const auto* g = std::get_if<twitter::StreamGaveUp>(&event)) {
        set(QStringLiteral("gave up: ") +
            (g->status != 0 ? httpWords(g->status, g->statusText) : text(g->what)));
    }
}

}  // namespace pelloran
