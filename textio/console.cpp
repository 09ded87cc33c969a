#include "textio/console.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

namespace textio {
namespace {

struct Console {
    std::mutex mutex;
    ConsoleTap tap;
};

// Never destroyed: heartbeat workers keep writing while the process ends.
Console& console() {
    static Console* const c = new Console;
    return *c;
}

void writeLine(Channel channel, std::FILE* stream, std::string_view text) {
    std::string line(text);
    line += '\n';
    std::lock_guard lock(console().mutex);
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
    if (console().tap) {
        console().tap(channel, text);
    }
}

}  // namespace

void consoleLine(std::string_view line) {
    writeLine(Channel::Out, stdout, line);
}

void reportFailure(std::string_view what) {
    writeLine(Channel::Err, stderr, std::string("Pelloran failure: ") + std::string(what));
}

void reportWarning(std::string_view what) {
    writeLine(Channel::Err, stderr, std::string("Pelloran warning: ") + std::string(what));
}

bool runReported(const std::function<void()>& work) {
    return !runReporting(work);
}

std::optional<std::string> runReporting(const std::function<void()>& work) {
    std::string report;
    try {
        work();
        return std::nullopt;
    } catch (const std::exception& e) {
        report = e.what();
    } catch (...) {
        report = "unknown exception";
    }
    reportFailure(report);
    return report;
}

void setConsoleTap(ConsoleTap tap) {
    std::lock_guard lock(console().mutex);
    console().tap = std::move(tap);
}

}  // namespace textio
