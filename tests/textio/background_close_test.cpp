// SPDX-License-Identifier: Apache-2.0
// Files closed on the closing thread: every one of them by the time the wait returns, and at once
// in a forked child.

#include "textio/background_close.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace textio {
namespace {

// Each pipe's write end goes to the closing thread, from several threads at once; a read of the
// other end sees the pipe's end, rather than nothing yet, only once the write end is closed.
TEST(BackgroundClose, ClosesEveryFileGivenByTheTimeTheWaitReturns) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 10;
    std::vector<int> readEnds(kThreads * kPerThread, -1);
    std::vector<std::thread> givers;
    for (int t = 0; t < kThreads; ++t) {
        givers.emplace_back([&readEnds, t] {
            for (int i = 0; i < kPerThread; ++i) {
                int ends[2];
                if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
                    readEnds[static_cast<std::size_t>(t * kPerThread + i)] = ends[0];
                    closeInBackground(UniqueFd(ends[1]));
                }
            }
        });
    }
    for (std::thread& giver : givers) {
        giver.join();
    }
    waitForBackgroundCloses();
    for (const int readEnd : readEnds) {
        ASSERT_GE(readEnd, 0);
        char byte = 0;
        EXPECT_EQ(::read(readEnd, &byte, 1), 0);
        ::close(readEnd);
    }
}

TEST(BackgroundClose, NoFileMeansNothingToWaitFor) {
    closeInBackground(UniqueFd());
    waitForBackgroundCloses();
}

// A child forked once the closing thread runs has no such thread: its files close at once, and
// neither the close nor the wait hangs.
TEST(BackgroundClose, AForkedChildClosesAtOnce) {
    int started[2];
    ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
    closeInBackground(UniqueFd(started[1]));
    waitForBackgroundCloses();
    ::close(started[0]);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            ::_exit(2);
        }
        closeInBackground(UniqueFd(ends[1]));
        waitForBackgroundCloses();
        char byte = 0;
        ::_exit(::read(ends[0], &byte, 1) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace textio
