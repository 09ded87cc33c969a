// SPDX-License-Identifier: Apache-2.0
#pragma once

// A small limit on the size of the files this process writes, so that a test can make a write
// fail part-way (EFBIG) without a full device.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace pelloran::test {

// For the scope: files may grow to `bytes`, and SIGXFSZ is ignored, so that a write past the limit
// fails instead of ending the process. Both are put back at the end of the scope, even when the
// test fails inside it, so later tests write as usual.
class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        if (sigaction(SIGXFSZ, &ignore, &previousAction_) != 0)
            throw std::system_error(errno, std::generic_category(), "sigaction");
        if (getrlimit(RLIMIT_FSIZE, &previous_) == 0) {
            const rlimit small{bytes, previous_.rlim_max};
            if (setrlimit(RLIMIT_FSIZE, &small) == 0)
                return;
        }
        const int error = errno;
        sigaction(SIGXFSZ, &previousAction_, nullptr);
        throw std::system_error(error, std::generic_category(), "RLIMIT_FSIZE");
    }
    ~ScopedFileSizeLimit() {
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &previous_), 0);
        sigaction(SIGXFSZ, &previousAction_, nullptr);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  private:
    struct sigaction previousAction_ {};
    rlimit previous_{};
};

}  // namespace pelloran::test
