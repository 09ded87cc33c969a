// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the fuzz targets share: the input as text, a property check that stops the run with the
// broken property named (libFuzzer then keeps the input as a finding), read splits that depend
// only on the input, and files for code that opens files by name.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "textio/unique_fd.h"
#include "textio/write_all.h"

namespace fuzz {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Stops the run when a property does not hold.
inline void require(bool holds, std::string_view property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(property.size()),
                     property.data());
        std::abort();
    }
}

// FNV-1a: the seed of everything a target derives from its input, so a finding replays.
inline std::uint64_t hashOf(std::string_view text) {
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : text) {
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return h;
}

// A small generator of pseudo-random numbers (splitmix64).
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // In [0, bound), bound > 0.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }

  private:
    std::uint64_t state_;
};

// The text cut into consecutive pieces, as reads off a socket or a file would cut it: one piece,
// one byte each (short texts only), or pieces of random lengths.
inline std::vector<std::vector<std::string_view>> readSplits(std::string_view text) {
    std::vector<std::vector<std::string_view>> plans;
    plans.push_back({text});
    if (text.size() <= 4096) {
        std::vector<std::string_view> bytes;
        for (std::size_t i = 0; i < text.size(); ++i) {
            bytes.push_back(text.substr(i, 1));
        }
        plans.push_back(std::move(bytes));
    }
    Random random(hashOf(text));
    for (int plan = 0; plan < 2; ++plan) {
        const std::size_t longest = plan == 0 ? 8 : 512;
        std::vector<std::string_view> pieces;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t n = 1 + random.below(longest);
            pieces.push_back(text.substr(at, n));
            at += n;
        }
        plans.push_back(std::move(pieces));
    }
    return plans;
}

// A file in memory whose contents each input replaces; code under test opens it by path().
class MemoryFile {
  public:
    MemoryFile() : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
        require(static_cast<bool>(fd_), "memfd_create works");
    }

    void assign(std::string_view bytes) {
        require(::ftruncate(fd_.get(), 0) == 0 && ::lseek(fd_.get(), 0, SEEK_SET) == 0,
                "the memory file empties");
        textio::writeAll(fd_.get(), bytes, "cannot fill", path());
    }

    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_.get()); }

  private:
    textio::UniqueFd fd_;
};

// A folder of our own for the run, removed at exit.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "pelloran-fuzz-XXXXXX");
        require(::mkdtemp(pattern.data()) != nullptr, "mkdtemp works");
        return std::filesystem::path(pattern);
    }();
    // Registered once the folder is built, so it runs while the folder is still there.
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ignored;
                                          std::filesystem::remove_all(scratchFolder(), ignored);
                                      }) == 0;
    static_cast<void>(removedAtExit);
    return folder;
}

// The whole contents of a file, or nothing when it cannot be opened.
inline std::string fileContents(const std::filesystem::path& path, bool* exists = nullptr) {
    std::string out;
    const textio::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (exists != nullptr) {
        *exists = static_cast<bool>(fd);
    }
    if (!fd) {
        return out;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        require(n >= 0, "a scratch file reads");
        if (n == 0) {
            return out;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// Standard output goes nowhere: the code under test writes console lines, libFuzzer its report
// to standard error.
inline void silenceStandardOutput() {
    const textio::UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    require(null && ::dup2(null.get(), STDOUT_FILENO) == STDOUT_FILENO, "stdout goes to null");
}

}  // namespace fuzz
