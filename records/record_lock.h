// SPDX-License-Identifier: Apache-2.0
#pragma once

// The advisory lock that every process writing a record file takes on it, so that none judges or
// mends the file's end while another is appending a record: exclusive to append or to mend,
// shared to take the length of the whole records. It is a flock(2) lock: it covers the whole
// file, belongs to the open file rather than to the process, and goes with the last descriptor of
// that open file, if not given back before. A file system that keeps no such locks leaves the
// file unlocked, as programs that know nothing of the lock leave it.

namespace pelloran {

enum class RecordLockKind { Shared, Exclusive };

// Waits for the lock on the open record file `fd`; it lasts until the file is closed. False when
// the file system keeps no locks (then none is held).
bool lockRecordFile(int fd, RecordLockKind kind) noexcept;

// The lock on an open record file, held while this lives.
class RecordFileLock {
  public:
    RecordFileLock(int fd, RecordLockKind kind) : fd_(fd), held_(lockRecordFile(fd, kind)) {}
    ~RecordFileLock();
    RecordFileLock(const RecordFileLock&) = delete;
    RecordFileLock& operator=(const RecordFileLock&) = delete;

  private:
    int fd_;
    bool held_;
};

}  // namespace pelloran
