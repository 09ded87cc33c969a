// SPDX-License-Identifier: Apache-2.0
#include "records/record_lock.h"

#include <sys/file.h>

#include <cerrno>

namespace pelloran {

bool lockRecordFile(int fd, RecordLockKind kind) noexcept {
    const int operation = kind == RecordLockKind::Shared ? LOCK_SH : LOCK_EX;
    for (;;) {
        if (::flock(fd, operation) == 0) {
            return true;
        }
        if (errno != EINTR) {
            // No locks here (ENOLCK from a network file system without its lock service, say):
            // the file is written as it was before there was a lock, rather than not at all.
            return false;
        }
    }
}

RecordFileLock::~RecordFileLock() {
    if (held_) {
        ::flock(fd_, LOCK_UN);
    }
}

}  // namespace pelloran
