// SPDX-License-Identifier: Apache-2.0
#include "textio/console.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace textio {
namespace {

// After each write the console lets lines gather this long before the next one, so that lines
// coming thick cost one write per interval, not one per line.
constexpr auto kGather = std::chrono::milliseconds(10);
// Bytes that may wait before writers are held back (a terminal slower than the lines).
constexpr std::size_t kMostWaiting = std::size_t{1} << 20;

// Lines in order; consecutive lines of one channel share a piece.
struct Piece {
    Channel channel;
    std::string bytes;
};

struct Console {
    std::mutex mutex;
    std::condition_variable toWrite;  // the writer thread waits on it
    std::condition_variable written;  // flushes and held-back writers wait on it
    std::vector<Piece> waiting;
    std::size_t waitingBytes = 0;
    std::uint64_t queued = 0;   // lines queued so far
    std::uint64_t done = 0;     // lines written so far (they are written in order)
    std::uint64_t flushTo = 0;  // a flush waits until `done` reaches this
    bool writerStarted = false;
    bool writerIdle = false;  // waiting for lines, not gathering or writing
    ConsoleTap tap;
};

Console* makeConsole();

// Never destroyed: heartbeat workers keep writing while the process ends.
Console*& consoleSlot() {
    static Console* c = makeConsole();
    return c;
}

Console& console() {
    return *consoleSlot();
}

Console* makeConsole() {
    // A child of fork has none of the parent's threads, its writer among them; it starts with a
    // console of its own (what the parent had queued, the parent writes).
    pthread_atfork(nullptr, nullptr, [] { consoleSlot() = new Console; });
    std::atexit(flushConsole);
    return new Console;
}

void writeOut(const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
        std::FILE* stream = piece.channel == Channel::Out ? stdout : stderr;
        std::fwrite(piece.bytes.data(), 1, piece.bytes.size(), stream);
        std::fflush(stream);
    }
}

[[noreturn]] void writer(Console& c) {
    std::vector<Piece> batch;
    for (;;) {
        std::uint64_t upTo = 0;
        {
            std::unique_lock lock(c.mutex);
            c.writerIdle = true;
            c.toWrite.wait(lock, [&] { return !c.waiting.empty(); });
            c.writerIdle = false;
            batch.swap(c.waiting);
            c.waitingBytes = 0;
            upTo = c.queued;
        }
        c.written.notify_all();  // room again for writers held back
        writeOut(batch);
        batch.clear();
        {
            std::unique_lock lock(c.mutex);
            c.done = upTo;
            c.written.notify_all();
            // A flush, or a full queue, cuts the gathering short.
            c.toWrite.wait_for(lock, kGather, [&] {
                return c.flushTo > c.done || c.waitingBytes >= kMostWaiting;
            });
        }
    }
}

// Queues one line; returns its number.
std::uint64_t queueLine(Channel channel, std::string_view text) {
    Console& c = console();
    std::unique_lock lock(c.mutex);
    if (!c.writerStarted) {
        c.writerStarted = true;
        std::thread([&c] { writer(c); }).detach();
    }
    if (c.waitingBytes >= kMostWaiting) {
        c.toWrite.notify_one();
        c.written.wait(lock, [&] { return c.waitingBytes < kMostWaiting; });
    }
    if (c.waiting.empty() || c.waiting.back().channel != channel) {
        c.waiting.push_back({channel, {}});
    }
    c.waiting.back().bytes.append(text).push_back('\n');
    c.waitingBytes += text.size() + 1;
    const std::uint64_t number = ++c.queued;
    if (c.tap) {
        c.tap(channel, text);
    }
    const bool wake = c.writerIdle;
    lock.unlock();
    if (wake) {
        c.toWrite.notify_one();
    }
    return number;
}

// Returns once line `number` and all before it are written.
void waitWritten(std::uint64_t number) {
    Console& c = console();
    std::unique_lock lock(c.mutex);
    if (c.done >= number) {
        return;
    }
    if (c.flushTo < number) {
        c.flushTo = number;
    }
    c.toWrite.notify_one();
    c.written.wait(lock, [&] { return c.done >= number; });
}

}  // namespace

void consoleLine(std::string_view line) {
    queueLine(Channel::Out, line);
}

void consoleErrorLine(std::string_view line) {
    waitWritten(queueLine(Channel::Err, line));
}

void reportFailure(std::string_view what) {
    waitWritten(queueLine(Channel::Err, std::string("Pelloran failure: ") + std::string(what)));
}

void flushConsole() {
    std::uint64_t queued = 0;
    {
        std::lock_guard lock(console().mutex);
        queued = console().queued;
    }
    waitWritten(queued);
}

void reportWarning(std::string_view what) {
    waitWritten(queueLine(Channel::Err, std::string("Pelloran warning: ") + std::string(what)));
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
