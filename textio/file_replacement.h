// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "textio/unique_fd.h"

namespace textio {

// copy_file_range(2) without flags, as FileReplacement asks the system to copy: `length` bytes of
// `from` at *fromOffset (moved on by what it copies) to `to` at its file offset. Tests stand in
// for it to play file systems that copy short.
using CopyRange = std::function<ssize_t(int from, off_t* fromOffset, int to, std::size_t length)>;

// The system's own.
ssize_t systemCopyRange(int from, off_t* fromOffset, int to, std::size_t length);

// A new version of a file. Where it can, it is written beside the file under a short name of its
// own and put in its place in one step (a rename) once it is whole: until then, and whenever the
// writing fails, the file keeps what it held before. That is done only when the renamed file keeps
// everything the old one had: the folder can take the new file, the old one is the user's own, has
// no second hard link and no extended attributes (an ACL, a label), and the new one can have its
// group and mode. Otherwise the file is written into (emptied first), as a plain open for writing
// would: a file the user may not write is refused as that open refuses it, before anything is
// written anywhere. A link keeps pointing where it did (what it names is replaced); a device or a
// pipe is written into. Nothing is synced; the rename over the earlier version lets file systems
// that guard renames (ext4) write the new one back first.
class FileReplacement {
  public:
    // Throws std::system_error ("cannot create <what> <path>") when it cannot be made, or when
    // `path` is a directory or may not be written. `what` names the file in every failure.
    // `copyRange` is how the system is asked to copy from another file.
    FileReplacement(const std::string& path, std::string what,
                    CopyRange copyRange = systemCopyRange);
    // Removes the new version unless it was put in place.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Whether the writes go into the file itself, so that a failing write costs what it held:
    // whoever can check the new version before writing it should do so first. The file is emptied
    // at the first write (or at commit).
    bool writesInPlace() const { return temporary_.empty(); }

    // Appends to the new version. Throws std::system_error ("cannot write <what> <path>").
    void write(std::string_view bytes);

    // Appends `bytes`, which are what `fd` holds at `offset`: the system copies them from there
    // where it can, without their passing through this process (as cp does), and they are
    // written as they are where it cannot. Throws as write does.
    void writeCopyOf(std::string_view bytes, int fd, off_t offset);

    // Appends the first `length` bytes of `fd`, the file `source`: the system copies them without
    // their passing through this process (as cp does) as far as it will; where it stops short of
    // them (a file system that copies short says 0 before the end) or cannot copy between the two
    // files, the rest is read and written here. Stops early once `stop` is true. Returns how many
    // bytes it appended: `length` unless stopped. Throws as write does, and std::runtime_error
    // when `fd` holds fewer than `length` bytes (cut short meanwhile).
    off_t appendCopyOf(int fd, off_t length, const std::atomic<bool>& stop,
                       const std::string& source);

    // Empties the new version, to be written again from its start. Written beside only.
    void restart();

    // Closes the new version and puts it in the file's place. Throws std::system_error. An earlier
    // version replaced by a rename is closed for the last time by closeInBackground, so that the
    // file system frees it without keeping the caller.
    void commit();

  private:
    // Opens a file beside target_ that can take its place keeping what `old` (the earlier
    // version's status, or none) had; none, leaving nothing behind, where that cannot be.
    UniqueFd openBeside(const struct stat* old);
    void emptyOnce();
    // Copies by the system from `fd` at `from` up to `length`, as far as it will; false, with
    // kernelCopies_ off, where it stops short or cannot copy between the two.
    bool kernelCopy(int fd, off_t& from, off_t length, const std::atomic<bool>* stop);

    std::string path_;    // as given, for the failures
    std::string target_;  // what is replaced (a link's target)
    std::string what_;
    CopyRange copyRange_;
    std::string temporary_;  // empty: written straight into target_
    UniqueFd fd_;
    UniqueFd earlier_;  // the version to be replaced by a rename, open until it is replaced
    bool committed_ = false;
    bool toEmpty_ = false;      // an earlier version written into, not emptied yet
    bool created_ = false;      // target_ made by this replacement, written into
    bool kernelCopies_ = true;  // until the system refuses to copy between the two
};

}  // namespace textio
