// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pelloran::test {

// Serves events until `done()` holds or `limit` has passed; returns whether it held.
inline bool serveUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Dismisses every message box (information or warning) that opens while it lives, with its OK
// button, and keeps what each showed, in order.
class InformationBoxes {
  public:
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        bool operator==(const Box&) const = default;
    };

    InformationBoxes() {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    const std::vector<Box>& seen() const { return seen_; }

  private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box == last_) {
            return;
        }
        last_ = box;
        seen_.push_back({box->windowTitle(), box->text(), box->icon()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
    }

    QTimer timer_;
    QPointer<QMessageBox> last_;
    std::vector<Box> seen_;
};

inline InformationBoxes::Box information(const char* text) {
    return {QStringLiteral("Tweet Stream"), QString::fromUtf8(text), QMessageBox::Information};
}

// The warning box that shows a failure of the stream job whose standard error line is `errLine`:
// the same report, without the line's tag.
inline InformationBoxes::Box failure(const std::string& errLine) {
    const std::string tag = "Pelloran failure: ";
    const std::string report = errLine.rfind(tag, 0) == 0 ? errLine.substr(tag.size()) : errLine;
    return {QStringLiteral("Tweet Stream"), QString::fromStdString(report), QMessageBox::Warning};
}

}  // namespace pelloran::test
