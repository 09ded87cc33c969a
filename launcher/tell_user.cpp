// SPDX-License-Identifier: Apache-2.0
#include "launcher/tell_user.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "startup/command_line.h"

namespace pelloran::launcher {
namespace {

void writeLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// What Qt says while it makes the box's application is held back: Qt that finds no display
// says why in a warning, then ends the process with a fatal message of many lines. Held, the
// first of them is all the launcher says then, on one line; otherwise all are written after.
struct HeldMessages {
    std::mutex lock;
    std::vector<std::string> lines;
};

HeldMessages& held() {
    static HeldMessages* const messages = new HeldMessages;
    return *messages;
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    std::string text = qFormatLogMessage(type, context, message).toLocal8Bit().toStdString();
    const std::scoped_lock locked(held().lock);
    if (type != QtFatalMsg) {
        held().lines.push_back(std::move(text));
        return;
    }
    std::string why = held().lines.empty() ? text.substr(0, text.find('\n')) : held().lines[0];
    why.erase(why.find_last_not_of(" \t\r\n") + 1);
    writeLine("pelloran-launcher: there is no display to show Pelloran's message on (" + why + ")");
    std::_Exit(kNoDisplay);  // instead of Qt's abort: nothing was left open
}

// The GUI application for a box, when the launcher has none yet. The launcher makes it only when
// it has a box to show, so a start that goes on to the program hands it no display connection,
// nor the desktop's start-up notice, which Qt takes from the environment for its first window.
class BoxApplication {
  public:
    explicit BoxApplication(const std::vector<std::string>& qtOptions) {
        // The window class on X11 is the application's name (and the instance name argv[0]); on
        // Wayland the application id is the desktop file name. Both are the program's.
        QCoreApplication::setApplicationName(QStringLiteral("pelloran"));
        QGuiApplication::setDesktopFileName(QStringLiteral("pelloran"));
        if (QApplication::instance() != nullptr) {
            return;
        }
        words_.emplace_back("pelloran");
        for (std::string& option : qtOptionsIn(qtOptions, {"-session"})) {
            words_.push_back(std::move(option));
        }
        for (std::string& word : words_) {
            argv_.push_back(word.data());
        }
        argv_.push_back(nullptr);
        argc_ = static_cast<int>(words_.size());

        const QtMessageHandler previous = qInstallMessageHandler(&holdMessage);
        app_ = std::make_unique<QApplication>(argc_, argv_.data());
        qInstallMessageHandler(previous);
        const std::scoped_lock locked(held().lock);
        for (const std::string& line : held().lines) {
            writeLine(line);
        }
        held().lines.clear();
    }

  private:
    std::vector<std::string> words_;  // argv_ points into these for as long as the application is
    std::vector<char*> argv_;
    int argc_ = 0;
    std::unique_ptr<QApplication> app_;
};

void boxOnly(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QStringLiteral("Pelloran"), text, QMessageBox::Ok);
    box.exec();
}

}  // namespace

void showBox(QMessageBox::Icon icon, const QString& text,
             const std::vector<std::string>& qtOptions) {
    const BoxApplication app(qtOptions);
    boxOnly(icon, text);
}

void tellUser(QMessageBox::Icon icon, const QString& text,
              const std::vector<std::string>& qtOptions, const QString& onStandardError) {
    // The application first: with no display the one line that says so is all that is written.
    const BoxApplication app(qtOptions);
    writeLine((onStandardError.isEmpty() ? text : onStandardError).toLocal8Bit().toStdString());
    boxOnly(icon, text);
}

}  // namespace pelloran::launcher
