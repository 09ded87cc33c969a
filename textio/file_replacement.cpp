// SPDX-License-Identifier: Apache-2.0
#include "textio/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "textio/background_close.h"
#include "textio/page_buffer.h"
#include "textio/write_all.h"

namespace textio {
namespace {

// The system copies in slices of this many bytes, so that a stop is heard soon; what it leaves
// is read and written in pieces of the second size.
constexpr std::size_t kSlice = std::size_t{64} << 20;
constexpr std::size_t kPiece = std::size_t{1} << 20;

// Errors of copy_file_range that say only that it cannot copy between these two files.
bool cannotCopyBetween(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF;
}

// At most this much of the file's own name goes into the name written beside it, so that the
// latter stays well within the system's limit however long the former is.
constexpr std::size_t kNameKept = 40;

// A hidden name beside `target` that no other replacement in this process uses.
std::string besideName(const std::string& target, unsigned attempt) {
    static std::atomic<unsigned long> count{0};
    const std::filesystem::path path(target);
    std::string kept = path.filename().string();
    if (kept.size() > kNameKept) {
        std::size_t cut = kNameKept;
        while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) {
            --cut;  // not inside a UTF-8 character
        }
        kept.resize(cut);
    }
    std::string name(".");
    name.append(kept).append(".").append(std::to_string(::getpid()));
    name.append("-").append(std::to_string(++count)).append("-").append(std::to_string(attempt));
    name.append(".part");
    return (path.parent_path() / name).string();
}

// Whether a new file in its place could be all that `old` is to others: the user's own, under
// this one name, with nothing beyond its owner, group and mode (extended attributes hold ACLs and
// security labels, which a new file would not have).
bool replaceable(const struct stat& old, int fd) {
    if (old.st_nlink != 1 || old.st_uid != ::geteuid()) {
        return false;
    }
    const ssize_t names = ::flistxattr(fd, nullptr, 0);
    return names == 0 || (names < 0 && errno == ENOTSUP);
}

}  // namespace

ssize_t systemCopyRange(int from, off_t* fromOffset, int to, std::size_t length) {
    return ::copy_file_range(from, fromOffset, to, nullptr, length, 0);
}

FileReplacement::FileReplacement(const std::string& path, std::string what, CopyRange copyRange)
    : path_(path), target_(path), what_(std::move(what)), copyRange_(std::move(copyRange)) {
    const std::string cannotCreate = "cannot create " + what_;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
        if (!ec) {
            target_ = resolved.string();
        }
    }
    if (::stat(target_.c_str(), &st) != 0) {
        fd_ = openBeside(nullptr);
        if (fd_) {
            return;
        }
        fd_ = UniqueFd(::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd_) {
            created_ = true;
            return;
        }
        if (errno != EEXIST || ::stat(target_.c_str(), &st) != 0) {
            throwSystemError(cannotCreate, path_);
        }
    }
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        throwSystemError(cannotCreate, path_);
    }
    if (!S_ISREG(st.st_mode)) {
        fd_ = UniqueFd(::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (!fd_) {
            throwSystemError(cannotCreate, path_);
        }
        return;
    }
    // Opening it for writing asks the system itself whether the user may write it (permissions,
    // ACLs, a read-only mount, an immutable file), and changes nothing.
    UniqueFd existing(::open(target_.c_str(), O_WRONLY | O_CLOEXEC));
    if (!existing || ::fstat(existing.get(), &st) != 0) {
        throwSystemError(cannotCreate, path_);
    }
    if (replaceable(st, existing.get())) {
        fd_ = openBeside(&st);
    }
    if (fd_) {
        earlier_ = std::move(existing);
    } else {
        fd_ = std::move(existing);
        toEmpty_ = true;
    }
}

UniqueFd FileReplacement::openBeside(const struct stat* old) {
    // In the same folder, so that the rename is one step on one file system.
    UniqueFd fd;
    std::string name;
    for (unsigned attempt = 0; !fd; ++attempt) {
        name = besideName(target_, attempt);
        fd = UniqueFd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                             old != nullptr ? 0600 : 0666));
        if (!fd && (errno != EEXIST || attempt == 100)) {
            return fd;  // a folder the user may not write, say: written into instead
        }
    }
    if (old != nullptr) {
        // The group first: changing it may clear the set-group-ID bit. A mode the system does not
        // give the new file (that bit, for a group the user is not in) leaves the old one in use.
        struct stat st {};
        bool keeps = ::fstat(fd.get(), &st) == 0 && st.st_dev == old->st_dev;
        if (keeps && st.st_gid != old->st_gid) {
            keeps = ::fchown(fd.get(), static_cast<uid_t>(-1), old->st_gid) == 0;
        }
        keeps = keeps && ::fchmod(fd.get(), old->st_mode & 07777) == 0 &&
                ::fstat(fd.get(), &st) == 0 && (st.st_mode & 07777) == (old->st_mode & 07777);
        if (!keeps) {
            ::unlink(name.c_str());
            return UniqueFd();
        }
    }
    temporary_ = std::move(name);
    return fd;
}

FileReplacement::~FileReplacement() {
    if (committed_) {
        return;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
    } else if (created_) {
        ::unlink(target_.c_str());  // nothing was there before it
    }
}

void FileReplacement::emptyOnce() {
    if (toEmpty_) {
        if (::ftruncate(fd_.get(), 0) != 0) {
            throwSystemError("cannot write " + what_, path_);
        }
        toEmpty_ = false;
    }
}

void FileReplacement::write(std::string_view bytes) {
    emptyOnce();
    writeAll(fd_.get(), bytes, "cannot write " + what_, path_);
}

bool FileReplacement::kernelCopy(int fd, off_t& from, off_t length, const std::atomic<bool>* stop) {
    while (kernelCopies_ && from < length && (stop == nullptr || !*stop)) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(length - from, off_t{kSlice}));
        const ssize_t n = copyRange_(fd, &from, fd_.get(), want);
        if (n > 0) {
            continue;  // `from` has moved on
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && !cannotCopyBetween(errno)) {
            throwSystemError("cannot write " + what_, path_);
        }
        // A 0 before the end: a file system that copies short (some network and FUSE ones do), or
        // a source cut short, which whoever writes the rest finds out.
        kernelCopies_ = false;
    }
    return from == length;
}

void FileReplacement::writeCopyOf(std::string_view bytes, int fd, off_t offset) {
    emptyOnce();
    off_t from = offset;
    kernelCopy(fd, from, offset + static_cast<off_t>(bytes.size()), nullptr);
    write(bytes.substr(static_cast<std::size_t>(from - offset)));
}

off_t FileReplacement::appendCopyOf(int fd, off_t length, const std::atomic<bool>& stop,
                                    const std::string& source) {
    emptyOnce();
    off_t from = 0;
    if (kernelCopy(fd, from, length, &stop) || stop) {
        return from;
    }
    const PageBuffer buffer(kPiece);
    while (from < length && !stop) {
        const auto want =
            static_cast<std::size_t>(std::min(length - from, static_cast<off_t>(buffer.size())));
        const ssize_t n = ::pread(fd, buffer.data(), want, from);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throwSystemError("cannot read", source);
        }
        if (n == 0) {
            throw std::runtime_error(source + " was cut short while it was copied: it ends after " +
                                     std::to_string(from) + " of the " + std::to_string(length) +
                                     " bytes it held; " + what_ + " was not made");
        }
        write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        from += n;
    }
    return from;
}

void FileReplacement::restart() {
    if (::ftruncate(fd_.get(), 0) != 0 || ::lseek(fd_.get(), 0, SEEK_SET) != 0) {
        throwSystemError("cannot write " + what_, path_);
    }
}

void FileReplacement::commit() {
    emptyOnce();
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
    // Still open here, the earlier version is freed at this close rather than inside the rename:
    // for a big file that can take longer than the whole copy (ext4 may have to write the new
    // version out first), and no one needs to wait for it.
    closeInBackground(std::move(earlier_));
}

}  // namespace textio
