#include "stream/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace pelloran {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

}  // namespace

std::string formatRecord(const MessageFields& fields, std::string_view classLine) {
    std::string record;
    appendRecord(record, fields, classLine);
    return record;
}

void appendRecord(std::string& out, const MessageFields& fields, std::string_view classLine) {
    out.reserve(out.size() + 64 + fields.user.size() + fields.text.size() +
                fields.link_to_tweet.size());
    out.append("Twitter Username: ").append(fields.user).append(kLineEnd);
    out.append("Tweet: ").append(fields.text).append(kLineEnd);
    out.append("Link: ").append(fields.link_to_tweet).append(kLineEnd);
    out.append(classLine).append(kLineEnd);
    out.append(kLineEnd).append(kLineEnd);
}

RecordFile::RecordFile(std::string path)
    : path_(std::move(path))
    , fd_(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666)) {
    if (!fd_) {
        fail("cannot open the record file", path_);
    }
}

void RecordFile::append(std::string_view record) {
    std::size_t written = 0;
    while (written < record.size()) {
        const ssize_t n = ::write(fd_.get(), record.data() + written, record.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        const int error = n < 0 ? errno : ENOSPC;
        if (written > 0) {
            // Only the message handler appends, one message at a time, so the file's end is
            // where this record began plus what reached it.
            const off_t end = ::lseek(fd_.get(), 0, SEEK_END);
            if (end >= 0) {
                static_cast<void>(::ftruncate(fd_.get(), end - static_cast<off_t>(written)));
            }
        }
        errno = error;
        fail("cannot write to the record file", path_);
    }
}

void RecordFile::close() {
    if (fd_ && ::close(fd_.release()) != 0) {
        fail("cannot close the record file", path_);
    }
}

}  // namespace pelloran
