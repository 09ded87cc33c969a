// SPDX-License-Identifier: Apache-2.0
#include "stream/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "records/record_format.h"
#include "records/record_lock.h"
#include "records/torn_record.h"
#include "textio/page_buffer.h"
#include "textio/write_all.h"

namespace pelloran {

std::mutex& RecordFile::lock() {
    // Never destroyed: a stream thread may still be handling a message while the process ends.
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}

void RecordFile::format(std::string& out, const MessageFields& fields, std::string_view classLine) {
    out.reserve(out.size() + 64 + fields.user.size() + fields.text.size() +
                fields.link_to_tweet.size());
    out.append(kUserLabel).append(fields.user).append(kLineEnd);
    out.append(kTweetLabel).append(fields.text).append(kLineEnd);
    out.append(kLinkLabel).append(fields.link_to_tweet).append(kLineEnd);
    out.append(classLine).append(kLineEnd);
    out.append(kLineEnd).append(kLineEnd);
}

off_t RecordFile::wholeRecordsLength(int fd, const std::string& path) {
    // Every record is appended whole under the locks, so the length seen under them ends on one,
    // unless a killed run left one cut short at the end that no record has followed yet.
    std::lock_guard guard(lock());
    const RecordFileLock fileLock(fd, RecordLockKind::Shared);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        textio::throwSystemError("cannot read the record file", path);
    }
    const RecordEndVerdict verdict = judgeEnd(fd, st.st_size);
    return st.st_size - static_cast<off_t>(verdict.cut);
}

RecordEndVerdict RecordFile::judgeEnd(int fd, off_t size) {
    if (size <= 0) {
        return {};
    }
    const off_t from = std::max<off_t>(0, size - static_cast<off_t>(kTornRecordWindow));
    const textio::PageBuffer buffer(static_cast<std::size_t>(size - from));
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n =
            ::pread(fd, buffer.data() + got, buffer.size() - got, from + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return {};  // cannot be judged: taken as it is
        }
        got += static_cast<std::size_t>(n);
    }
    return judgeRecordEnd(std::string_view(buffer.data(), got), from == 0);
}

RecordFile::RecordFile(std::string_view base)
    : path_(pathFor(base))
    , fd_(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666)) {
    if (!fd_) {
        textio::throwSystemError("cannot open the record file", path_);
    }
}

void RecordFile::lockForWriting() {
    if (!locked_) {
        lockRecordFile(fd_.get(), RecordLockKind::Exclusive);
        locked_ = true;  // or the file system keeps no locks: not asked again
    }
}

RecordEndVerdict RecordFile::mendEnd() {
    // Under the lock, so that a record another process is appending is judged only once whole.
    lockForWriting();
    // Opened for appending only, as a file the user may not read must still be appended to; read
    // apart, and left alone when it cannot be.
    const textio::UniqueFd reader(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!reader || ::fstat(fd_.get(), &st) != 0) {
        return {};
    }
    const RecordEndVerdict verdict = judgeEnd(reader.get(), st.st_size);
    switch (verdict.mend) {
        case RecordEndVerdict::Mend::Keep:
            break;
        case RecordEndVerdict::Mend::Complete:
            appendWhole(verdict.completion, "cannot complete the last record of the record file");
            break;
        case RecordEndVerdict::Mend::Cut:
            if (::ftruncate(fd_.get(), st.st_size - static_cast<off_t>(verdict.cut)) != 0) {
                textio::throwSystemError("cannot cut the unfinished record off the record file",
                                         path_);
            }
            break;
    }
    return verdict;
}

void RecordFile::append(std::string_view record) {
    lockForWriting();
    appendWhole(record, "cannot write to the record file");
}

void RecordFile::appendWhole(std::string_view bytes, const char* what) {
    std::size_t written = 0;
    const int error = textio::writeFully(fd_.get(), bytes, written);
    if (error == 0) {
        return;
    }
    if (written > 0) {
        // Every writer appends under the file's lock, which this one holds, so the file's end is
        // where these bytes began plus what reached it.
        const off_t end = ::lseek(fd_.get(), 0, SEEK_END);
        if (end >= 0) {
            // Best effort: the failed write is what gets reported.
            [[maybe_unused]] const int cut =
                ::ftruncate(fd_.get(), end - static_cast<off_t>(written));
        }
    }
    errno = error;
    textio::throwSystemError(what, path_);
}

void RecordFile::close() {
    if (fd_ && ::close(fd_.release()) != 0) {
        textio::throwSystemError("cannot close the record file", path_);
    }
}

}  // namespace pelloran
