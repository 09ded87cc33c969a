// SPDX-License-Identifier: Apache-2.0
#include "tests/support/console_recorder.h"

namespace pelloran::test {

ConsoleRecorder::ConsoleRecorder() {
    textio::setConsoleTap([this](textio::Channel channel, std::string_view line) {
        {
            std::lock_guard lock(mutex_);
            (channel == textio::Channel::Out ? out_ : err_).emplace_back(line);
        }
        changed_.notify_all();
    });
}

ConsoleRecorder::~ConsoleRecorder() {
    textio::setConsoleTap({});
}

std::vector<std::string> ConsoleRecorder::out() const {
    std::lock_guard lock(mutex_);
    return out_;
}

std::vector<std::string> ConsoleRecorder::err() const {
    std::lock_guard lock(mutex_);
    return err_;
}

std::vector<std::string> ConsoleRecorder::errWith(std::string_view text) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    for (const std::string& line : err_) {
        if (line.find(text) != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

bool ConsoleRecorder::waitOut(const std::function<bool(const std::vector<std::string>&)>& done,
                              std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return done(out_); });
}

}  // namespace pelloran::test
