// SPDX-License-Identifier: Apache-2.0
#include "textio/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "textio/write_all.h"

namespace textio {
namespace {

// A hidden name beside `target` that no other replacement in this process uses.
std::string besideName(const std::string& target, unsigned attempt) {
    static std::atomic<unsigned long> count{0};
    const std::filesystem::path path(target);
    std::string name(".");
    name.append(path.filename().string()).append(".").append(std::to_string(::getpid()));
    name.append("-").append(std::to_string(++count)).append("-").append(std::to_string(attempt));
    name.append(".part");
    return (path.parent_path() / name).string();
}

}  // namespace

FileReplacement::FileReplacement(const std::string& path, std::string what)
    : path_(path), target_(path), what_(std::move(what)) {
    const std::string cannotCreate = "cannot create " + what_;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
        if (!ec) {
            target_ = resolved.string();
        }
    }
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        throwSystemError(cannotCreate, path_);
    }
    if (exists && !S_ISREG(st.st_mode)) {
        fd_ = UniqueFd(::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (!fd_) {
            throwSystemError(cannotCreate, path_);
        }
        return;
    }
    // In the same folder, so that the rename is one step on one file system.
    for (unsigned attempt = 0; !fd_; ++attempt) {
        temporary_ = besideName(target_, attempt);
        fd_ = UniqueFd(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              exists ? 0600 : 0666));
        if (!fd_ && (errno != EEXIST || attempt == 100)) {
            temporary_.clear();
            throwSystemError(cannotCreate, path_);
        }
    }
    // The earlier version's permissions stay with the name.
    if (exists) {
        [[maybe_unused]] const int kept = ::fchmod(fd_.get(), st.st_mode & 07777);
    }
}

FileReplacement::~FileReplacement() {
    if (!committed_ && !temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
}

void FileReplacement::write(std::string_view bytes) {
    writeAll(fd_.get(), bytes, "cannot write " + what_, path_);
}

void FileReplacement::writeCopyOf(std::string_view bytes, int fd, off_t offset) {
    std::size_t done = 0;
    while (kernelCopies_ && done < bytes.size()) {
        off_t from = offset + static_cast<off_t>(done);
        const ssize_t n = ::copy_file_range(fd, &from, fd_.get(), nullptr, bytes.size() - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS &&
                   errno != EOPNOTSUPP && errno != EBADF) {
            throwSystemError("cannot write " + what_, path_);
        } else {
            kernelCopies_ = false;  // these two files it cannot copy between (or the source shrank)
        }
    }
    write(bytes.substr(done));
}

void FileReplacement::commit() {
    if (::close(fd_.release()) != 0) {
        throwSystemError("cannot write " + what_, path_);
    }
    if (temporary_.empty()) {
        committed_ = true;
        return;
    }
    // Renamed over the earlier version. Before such a rename returns, ext4 starts writing the new
    // version back to the disk (its guard for programs that do not sync), which costs time for a
    // big copy but is what keeps a crash soon after Stop from leaving an empty file where the
    // earlier one was.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throwSystemError("cannot replace " + what_, path_);
    }
    committed_ = true;
}

}  // namespace textio
