// SPDX-License-Identifier: Apache-2.0
#include "launcher/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <vector>

extern char** environ;

namespace pelloran::launcher {
namespace {

// Closes its descriptors when it goes.
struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() {
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            throw std::system_error(errno, std::generic_category(), "cannot make a pipe");
        }
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void closeEnd(int which) {
        if (ends[which] >= 0) {
            ::close(ends[which]);
            ends[which] = -1;
        }
    }
};

struct SpawnActions {
    posix_spawn_file_actions_t actions{};
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};

struct SpawnAttributes {
    posix_spawnattr_t attributes{};
    SpawnAttributes() { posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

// Writes all of it to standard error; a standard error that is gone takes nothing more, and
// the copying goes on, so that the program never waits on a full pipe.
void copyOn(const char* bytes, std::size_t size, bool& errGone) {
    while (size > 0 && !errGone) {
        const ssize_t wrote = ::write(2, bytes, size);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            errGone = true;
            return;
        }
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
}

// Keeps the last kKeptErrorBytes of `err`, trimming it only once it has grown to twice that, so
// that each byte is moved at most once on average.
void keepTail(ProgramEnd& end, bool finished) {
    if (end.err.size() > (finished ? 1 : 2) * kKeptErrorBytes) {
        end.err.erase(0, end.err.size() - kKeptErrorBytes);
        end.errCut = true;
    }
}

}  // namespace

ProgramEnd runProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments) {
    Pipe err;
    SpawnActions actions;
    posix_spawn_file_actions_adddup2(&actions.actions, err.ends[1], 2);
    // The launcher ignores SIGPIPE while it copies; the program starts with the default.
    SpawnAttributes attributes;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes.attributes, &defaults);
    posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETSIGDEF);

    std::string path = program.string();
    std::vector<std::string> words = arguments;
    std::vector<char*> argv{path.data()};
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, path.c_str(), &actions.actions, &attributes.attributes,
                                     argv.data(), environ);
    if (failed != 0) {
        throw std::system_error(failed, std::generic_category(), "cannot run " + path);
    }
    err.closeEnd(1);  // the program holds the only writing end now: its end is the pipe's end
    std::signal(SIGPIPE, SIG_IGN);

    ProgramEnd end;
    bool errGone = false;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = ::read(err.ends[0], buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        const auto size = static_cast<std::size_t>(got);
        copyOn(buffer.data(), size, errGone);
        end.err.append(buffer.data(), size);
        keepTail(end, false);
    }
    keepTail(end, true);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "cannot wait for " + path);
        }
    }
    end.signalled = WIFSIGNALED(status);
    end.signal = end.signalled ? WTERMSIG(status) : 0;
    end.status = end.signalled ? 128 + end.signal : WEXITSTATUS(status);
    return end;
}

}  // namespace pelloran::launcher
