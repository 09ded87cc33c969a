// SPDX-License-Identifier: Apache-2.0
#include "stream/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    out.append("Twitter Username: ").append(fields.user).append(kLineEnd);
    out.append("Tweet: ").append(fields.text).append(kLineEnd);
    out.append("Link: ").append(fields.link_to_tweet).append(kLineEnd);
    out.append(classLine).append(kLineEnd);
    out.append(kLineEnd).append(kLineEnd);
}

off_t RecordFile::wholeRecordsLength(int fd, const std::string& path) {
    // Every record is appended whole under the lock, so the length seen under it ends on one.
    std::lock_guard guard(lock());
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        textio::throwSystemError("cannot read the record file", path);
    }
    return st.st_size;
}

RecordFile::RecordFile(std::string_view base)
    : path_(pathFor(base))
    , fd_(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666)) {
    if (!fd_) {
        textio::throwSystemError("cannot open the record file", path_);
    }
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
