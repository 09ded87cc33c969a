// SPDX-License-Identifier: Apache-2.0
#include "stream/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "records/record_format.h"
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
    // Every record is appended whole under the lock, so the length seen under it ends on one,
    // unless a killed run left one cut short at the end that no record of this process has
    // followed yet.
    std::lock_guard guard(lock());
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        textio::throwSystemError("cannot read the record file", path);
    }
    return st.st_size - static_cast<off_t>(tornEnd(fd, st.st_size));
}

std::size_t RecordFile::tornEnd(int fd, off_t size) {
    if (size <= 0) {
        return 0;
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
            return 0;  // cannot be judged: taken as it is
        }
        got += static_cast<std::size_t>(n);
    }
    return tornRecordLength(std::string_view(buffer.data(), got), from == 0);
}

RecordFile::RecordFile(std::string_view base)
    : path_(pathFor(base))
    , fd_(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666)) {
    if (!fd_) {
        textio::throwSystemError("cannot open the record file", path_);
    }
}

std::size_t RecordFile::cutTornRecord() {
    // Opened for appending only, as a file the user may not read must still be appended to; read
    // apart, and left alone when it cannot be.
    const textio::UniqueFd reader(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!reader || ::fstat(fd_.get(), &st) != 0) {
        return 0;
    }
    const std::size_t torn = tornEnd(reader.get(), st.st_size);
    if (torn > 0 && ::ftruncate(fd_.get(), st.st_size - static_cast<off_t>(torn)) != 0) {
        textio::throwSystemError("cannot cut the unfinished record off the record file", path_);
    }
    return torn;
}

void RecordFile::append(std::string_view record) {
    std::size_t written = 0;
    const int error = textio::writeFully(fd_.get(), record, written);
    if (error == 0) {
        return;
    }
    if (written > 0) {
        // Only the handler appends, under the lock, so the file's end is where this record began
        // plus what reached it.
        const off_t end = ::lseek(fd_.get(), 0, SEEK_END);
        if (end >= 0) {
            // Best effort: the failed write is what gets reported.
            [[maybe_unused]] const int cut =
                ::ftruncate(fd_.get(), end - static_cast<off_t>(written));
        }
    }
    errno = error;
    textio::throwSystemError("cannot write to the record file", path_);
}

void RecordFile::close() {
    if (fd_ && ::close(fd_.release()) != 0) {
        textio::throwSystemError("cannot close the record file", path_);
    }
}

}  // namespace pelloran
