// SPDX-License-Identifier: Apache-2.0
// Stop's text copy of a big record file beside cp(1) of the same file and cat(1) of it to
// /dev/null (reading it alone), taking turns in one run.
//
//   stream_text_copy_bench [--megabytes=M] [--rounds=N] [--dir=D]
//
// Writes a record file of M MiB (1024 by default) of the handler's six-line records in D (the
// system's temporary folder by default), then N times (5 by default) copies it with cp and with
// the text copy, each onto the copy the round before left, as Stop does again and again, and
// reads it with cat; each round the three go in another order. One line per run on standard
// output: "cp <seconds>", "cat <seconds>" or "text_copy <seconds>", then "with_write_back
// <seconds>": the same run until what it left to the system is done too (its write-back to the
// disk, which sync(2) waits for, and the earlier copy freed); at the end, for each, a line "<name>
// median <s> min <s> max <s>" of both, and the copy's medians over cp's and cat's. Each run starts
// after a sync(2).

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "stream/message_fields.h"
#include "stream/record_file.h"
#include "stream/text_copy.h"
#include "tests/support/bench_figures.h"
#include "tests/support/fake_tweets.h"
#include "textio/background_close.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using pelloran::test::Figures;
using pelloran::test::figuresOf;
using pelloran::test::option;
using Clock = std::chrono::steady_clock;

// The records the handler writes, in turn, until the file holds `bytes`.
void writeRecordFile(const std::string& path, std::size_t bytes) {
    static const char* const texts[] = {
        "Snow all morning and the #pelloran demo still ran. Great day!",
        "@marenholt \"ran\" is generous, it crashed twice and the wifi was awful",
        "RT @sigrid_n: The bus leaves at noon from the north gate",
        "caf\xC3\xA9 opens at 9 \xF0\x9F\x98\x85 see you there, bring the slides"};
    static const char* const classes[] = {"Sentiment: Postive", "Sentiment: Negative",
                                          "Sentiment: Neutral", "Sentiment: Postive"};
    std::string block;
    for (std::size_t i = 0; block.size() < (std::size_t{4} << 20); ++i) {
        fake::Tweet t;
        t.id = std::to_string(1340407582946050049ULL + i);
        t.text = texts[i % 4];
        t.user.screenName = i % 2 == 0 ? "marenholt" : "jorn_k";
        pelloran::RecordFile::format(block, pelloran::cutMessage(fake::tweetJson(t)),
                                     classes[i % 4]);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; written < bytes; written += block.size()) {
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a program to its end; with `toNull`, its standard output goes to /dev/null.
void run(std::vector<std::string> args, bool toNull = false) {
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (toNull) {
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        throw std::runtime_error("cannot start " + args[0]);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(args[0] + " failed");
    }
}

void runCp(const std::string& from, const std::string& to) {
    run({"cp", from, to});
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = std::stoul(option(argc, argv, "--megabytes").value_or("1024"));
    const int rounds = std::stoi(option(argc, argv, "--rounds").value_or("5"));
    const fs::path dir = fs::path(option(argc, argv, "--dir").value_or(fs::temp_directory_path())) /
                         ("pelloran-copy-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string record = (dir / "tweets.csv").string();
    writeRecordFile(record, megabytes << 20);
    std::printf("record_file_bytes %ju\n", static_cast<std::uintmax_t>(fs::file_size(record)));
    const std::string byCp = (dir / "cp.txt").string();
    const std::string byCopy = (dir / "tweets.txt").string();
    runCp(record, byCp);  // both start from a copy already there, and a record file in the cache
    pelloran::makeTextCopy(record, byCopy);
    // Each run starts with nothing of the others waiting to be written back, so that none pays
    // for the dirty pages another left; they take turns at going first.
    struct Contender {
        const char* name;
        std::function<void()> work;
        std::vector<double> seconds;
        std::vector<double> withWriteBack;
    };
    std::array<Contender, 3> contenders{
        Contender{"cp", [&] { runCp(record, byCp); }, {}, {}},
        Contender{"cat",
                  [&] {
                      run({"cat", record}, true);
                  },
                  {},
                  {}},
        Contender{"text_copy", [&] { pelloran::makeTextCopy(record, byCopy); }, {}, {}}};
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < contenders.size(); ++turn) {
            Contender& c = contenders[(static_cast<std::size_t>(round) + turn) % contenders.size()];
            ::sync();
            c.seconds.push_back(secondsOf(c.work));
            // What the run left for the system to finish: the new version's write-back, and the
            // earlier version freed on the copy's own closing thread.
            c.withWriteBack.push_back(c.seconds.back() + secondsOf([] {
                                          textio::waitForBackgroundCloses();
                                          ::sync();
                                      }));
            std::printf("%s %.4f with_write_back %.4f\n", c.name, c.seconds.back(),
                        c.withWriteBack.back());
        }
        std::fflush(stdout);
    }
    for (const Contender& c : contenders) {
        const Figures f = figuresOf(c.seconds);
        const Figures w = figuresOf(c.withWriteBack);
        std::printf(
            "%s median %.4f min %.4f max %.4f with_write_back median %.4f min %.4f max %.4f\n",
            c.name, f.median, f.min, f.max, w.median, w.min, w.max);
    }
    const double copy = figuresOf(contenders[2].seconds).median;
    std::printf("text_copy/cp %.2f\ntext_copy/cat %.2f\n",
                copy / figuresOf(contenders[0].seconds).median,
                copy / figuresOf(contenders[1].seconds).median);
    std::printf("with_write_back text_copy/cp %.2f\n",
                figuresOf(contenders[2].withWriteBack).median /
                    figuresOf(contenders[0].withWriteBack).median);
    if (fs::file_size(byCp) != fs::file_size(byCopy)) {
        std::fprintf(stderr, "the copies differ in size\n");
        return 1;
    }
    fs::remove_all(dir);
    return 0;
}
