// SPDX-License-Identifier: Apache-2.0
// pelloran-report with a big record file, each run beside cp(1) of the same file, taking turns:
//
//   report_bench [--megabytes=M] [--rounds=N] [--dir=D]
//
// Writes a record file of M MiB (1024 by default) of made-up posts of a busy hashtag
// (tests/support/sample_records.h) in D (the system's temporary folder by default); reads it once
// so that it is in the page cache (all runs are warm). Then N rounds (5 by default) of four runs,
// each round in another order: cp of the file onto the copy the round before left, the headless
// `pelloran-report --csv OUT FILE` and `--jsonl OUT FILE` onto their earlier outputs, and
// report_window_probe, the real window on the offscreen platform until it has read the file.
// Each run is a process of its own, started after a sync(2); its wall time is taken here and its
// peak memory (the largest resident set) from wait4(2). One line per run, then for each the median
// with min and max, its ratio to cp's median, and its peak memory beside that of the same program
// idle: the window on an empty file, the conversion of an empty file.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/bench_figures.h"
#include "tests/support/sample_records.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using pelloran::test::Figures;
using pelloran::test::figuresOf;
using pelloran::test::option;
using Clock = std::chrono::steady_clock;

struct Run {
    double seconds = 0;
    double peakMiB = 0;
};

// Runs a program to its end (its output to /dev/null): its wall time and peak memory.
Run run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        throw std::runtime_error("cannot start " + args[0]);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(args[0] + " failed");
    }
    return {std::chrono::duration<double>(Clock::now() - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

void writeRecordFile(const std::string& path, std::size_t bytes) {
    // A month of a busy hashtag, a hundred posts a minute; laps of it past that.
    fake::SampleRecords records(1'618'731'000'000, 30LL * 24 * 3'600'000, 100.0);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string block;
    for (std::size_t written = 0; written < bytes; written += block.size()) {
        block.clear();
        while (block.size() < (std::size_t{4} << 20)) {
            records.append(block);
        }
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = std::stoul(option(argc, argv, "--megabytes").value_or("1024"));
    const int rounds = std::stoi(option(argc, argv, "--rounds").value_or("5"));
    const fs::path dir = fs::path(option(argc, argv, "--dir").value_or(fs::temp_directory_path())) /
                         ("pelloran-report-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string record = (dir / "riverrun.csv").string();
    const std::string empty = (dir / "empty.csv").string();
    writeRecordFile(record, megabytes << 20);
    std::ofstream(empty).flush();
    std::printf("record_file_bytes %ju\n", static_cast<std::uintmax_t>(fs::file_size(record)));
    const std::string report = PELLORAN_BINARY_DIR "/pelloran-report";
    const std::string probe = PELLORAN_BINARY_DIR "/bench/report/report_window_probe";
    const std::string csv = (dir / "posts.csv").string();
    const std::string jsonl = (dir / "posts.jsonl").string();
    const std::string copy = (dir / "copy.csv").string();

    struct Contender {
        const char* name;
        std::vector<std::string> command;
        std::vector<std::string> idle;  // the same program with nothing to do
        std::vector<double> seconds;
        std::vector<double> peaks;
    };
    std::vector<Contender> contenders = {
        {"cp", {"cp", record, copy}, {}, {}, {}},
        {"csv", {report, "--csv", csv, record}, {report, "--csv", csv + ".idle", empty}, {}, {}},
        {"jsonl",
         {report, "--jsonl", jsonl, record},
         {report, "--jsonl", jsonl + ".idle", empty},
         {},
         {}},
        {"window", {probe, record}, {probe, empty}, {}, {}},
    };
    for (Contender& c : contenders) {  // warm: the file in the cache, every output there once
        run(c.command);
    }
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < contenders.size(); ++turn) {
            Contender& c = contenders[(static_cast<std::size_t>(round) + turn) % contenders.size()];
            ::sync();
            const Run r = run(c.command);
            c.seconds.push_back(r.seconds);
            c.peaks.push_back(r.peakMiB);
            std::printf("%s %.4f s peak %.1f MiB\n", c.name, r.seconds, r.peakMiB);
        }
        std::fflush(stdout);
    }
    const double cp = figuresOf(contenders[0].seconds).median;
    for (const Contender& c : contenders) {
        const Figures f = figuresOf(c.seconds);
        const Figures p = figuresOf(c.peaks);
        std::printf("%-6s median %.3f s (min %.3f, max %.3f), %.2f x cp; peak %.1f MiB", c.name,
                    f.median, f.min, f.max, f.median / cp, p.max);
        if (!c.idle.empty()) {
            std::vector<double> idle;
            for (int i = 0; i < 3; ++i) {
                idle.push_back(run(c.idle).peakMiB);
            }
            const double idlePeak = figuresOf(idle).median;
            std::printf(", idle %.1f MiB, %.1f MiB above idle", idlePeak, p.max - idlePeak);
        }
        std::printf("\n");
    }
    fs::remove_all(dir);
    return 0;
}
