// SPDX-License-Identifier: Apache-2.0
// Stop's text copy of a big record file beside cp(1) of the same file, taking turns in one run.
//
//   stream_text_copy_bench [--megabytes=M] [--rounds=N] [--dir=D]
//
// Writes a record file of M MiB (1024 by default) of the handler's six-line records in D (the
// system's temporary folder by default), then N times (5 by default) copies it with cp and with
// the text copy, each onto the copy the round before left, as Stop does again and again. One
// line per copy on standard output: "cp <seconds>" or "text_copy <seconds>". Each copy starts
// after a sync(2), outside its time.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "support/fake_tweets.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::optional<std::string> option(int argc, char** argv, const std::string& name) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(name + "=", 0) == 0) {
            return arg.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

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

void runCp(const std::string& from, const std::string& to) {
    std::vector<std::string> args{"cp", from, to};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start cp");
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("cp failed");
    }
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
    // Each copy starts with nothing of the others waiting to be written back, so that none pays
    // for the dirty pages another left; they take turns at going first.
    const auto timedCp = [&] {
        ::sync();
        std::printf("cp %.4f\n", secondsOf([&] { runCp(record, byCp); }));
    };
    const auto timedCopy = [&] {
        ::sync();
        std::printf("text_copy %.4f\n", secondsOf([&] { pelloran::makeTextCopy(record, byCopy); }));
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            timedCp();
            timedCopy();
        } else {
            timedCopy();
            timedCp();
        }
        std::fflush(stdout);
    }
    if (fs::file_size(byCp) != fs::file_size(byCopy)) {
        std::fprintf(stderr, "the copies differ in size\n");
        return 1;
    }
    fs::remove_all(dir);
    return 0;
}
