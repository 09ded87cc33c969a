// SPDX-License-Identifier: Apache-2.0
// The console: lines from many threads, each whole and in one order, written in batches by the
// console's own thread.

#include "textio/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/text_lines.h"

namespace textio {
namespace {

using pelloran::test::linesOf;

// Sends standard output or error to another descriptor for its life, and back again.
class Redirect {
  public:
    Redirect(std::FILE* stream, int to) : stream_(stream), fd_(::fileno(stream)) {
        std::fflush(stream_);
        saved_ = ::dup(fd_);
        if (saved_ < 0 || ::dup2(to, fd_) < 0) {
            throw std::runtime_error("cannot redirect");
        }
    }
    ~Redirect() {
        flushConsole();
        std::fflush(stream_);
        ::dup2(saved_, fd_);
        ::close(saved_);
    }
    Redirect(const Redirect&) = delete;
    Redirect& operator=(const Redirect&) = delete;

  private:
    std::FILE* stream_;
    int fd_;
    int saved_ = -1;
};

// A file that standard output or error goes to while the test runs.
class Captured {
  public:
    explicit Captured(std::FILE* stream)
        : file_(std::tmpfile()), redirect_(stream, ::fileno(file_)) {}
    ~Captured() { std::fclose(file_); }
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;

    // What reached the file so far.
    std::string bytes() const {
        std::string all;
        char buffer[65536];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(::fileno(file_), buffer, sizeof buffer, at);
            if (n <= 0) {
                return all;
            }
            all.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
    }

  private:
    std::FILE* file_;
    Redirect redirect_;
};

// Every line the tap sees, in its order.
class Tapped {
  public:
    Tapped() {
        setConsoleTap([this](Channel, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    ~Tapped() { setConsoleTap({}); }
    Tapped(const Tapped&) = delete;
    Tapped& operator=(const Tapped&) = delete;
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Line i of thread t: its number, then a tail whose length varies up to well past what one
// write to a pipe keeps whole.
std::string lineOf(int t, int i) {
    std::string line = "thread " + std::to_string(t) + " line " + std::to_string(i) + " ";
    line.append(static_cast<std::size_t>((i * 7919 + t * 104729) % (i % 97 == 0 ? 70000 : 300)),
                static_cast<char>('a' + t));
    return line;
}

// Written through a pipe that is read slowly, so that the console falls behind and its writers
// are held back too.
struct Target {
    const char* name;
    bool slowPipe;
};

void PrintTo(const Target& row, std::ostream* os) {
    *os << row.name;
}

class ConsoleLines : public testing::TestWithParam<Target> {};

TEST_P(ConsoleLines, FromManyThreadsEachWholeInTheOrderTheTapSaw) {
    constexpr int threads = 8;
    constexpr int perThread = 2000;
    std::string out;
    std::vector<std::string> tapped;
    {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::thread reader([&out, fd = fds[0], slow = GetParam().slowPipe] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
                out.append(buffer, static_cast<std::size_t>(n));
                if (slow) {
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
            }
            ::close(fd);
        });
        {
            const Tapped tap;
            const Redirect redirect(stdout, fds[1]);
            ::close(fds[1]);
            std::vector<std::thread> writers;
            for (int t = 0; t < threads; ++t) {
                writers.emplace_back([t] {
                    for (int i = 0; i < perThread; ++i) {
                        consoleLine(lineOf(t, i));
                    }
                });
            }
            for (std::thread& w : writers) {
                w.join();
            }
            tapped = tap.lines();
        }  // flushed, and standard output back: the pipe ends
        reader.join();
    }

    const std::vector<std::string> lines = linesOf(out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * perThread));
    EXPECT_TRUE(lines == tapped) << "the file and the tap differ in order";
    std::vector<int> next(threads, 0);
    for (const std::string& line : lines) {
        const int t = std::stoi(line.substr(7));
        ASSERT_TRUE(t >= 0 && t < threads) << line.substr(0, 40);
        ASSERT_EQ(line, lineOf(t, next[static_cast<std::size_t>(t)]))
            << "not whole, or out of order: " << line.substr(0, 40);
        ++next[static_cast<std::size_t>(t)];
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, ConsoleLines,
                         testing::Values(Target{"FastPipe", false}, Target{"SlowPipe", true}),
                         [](const testing::TestParamInfo<Target>& row) {
                             return std::string(row.param.name);
                         });

// A line after a quiet spell needs no flush and no line after it to be written.
TEST(Console, ALoneLineIsWrittenWithoutAFlush) {
    const Captured out(stdout);
    consoleLine("alone");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (out.bytes() != "alone\n" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(out.bytes(), "alone\n");
}

// A failure report is on standard error when it returns, after every line queued before it.
TEST(Console, AReportIsWrittenAtOnceAfterTheLinesBeforeIt) {
    const Captured out(stdout);
    const Captured err(stderr);
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        consoleLine("line " + std::to_string(i));
        expected += "line " + std::to_string(i) + "\n";
    }
    reportFailure("it broke");
    EXPECT_EQ(err.bytes(), "Pelloran failure: it broke\n");
    EXPECT_EQ(out.bytes(), expected);
}

TEST(Console, FlushReturnsWithEveryLineWritten) {
    const Captured out(stdout);
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        consoleLine(std::to_string(i));
        expected += std::to_string(i) + "\n";
    }
    flushConsole();
    EXPECT_EQ(out.bytes(), expected);
}

}  // namespace
}  // namespace textio
