// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "textio/unique_fd.h"

namespace textio {

// A new version of a file, written beside it under a name of its own and put in its place in
// one step (a rename) once it is whole: until then, and whenever the writing fails, the file
// keeps what it held before. A link keeps pointing where it did (what it names is replaced);
// a device or a pipe, which cannot be replaced, is written straight into. Nothing is synced; the
// rename over the earlier version lets file systems that guard renames (ext4) write the new one
// back first.
class FileReplacement {
  public:
    // Throws std::system_error ("cannot create <what> <path>") when it cannot be made, or when
    // `path` is a directory. `what` names the file in every failure.
    FileReplacement(const std::string& path, std::string what);
    // Removes the new version unless it was put in place.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Appends to the new version. Throws std::system_error ("cannot write <what> <path>").
    void write(std::string_view bytes);

    // Appends `bytes`, which are what `fd` holds at `offset`: the system copies them from there
    // where it can, without their passing through this process (as cp does), and they are
    // written as they are where it cannot. Throws as write does.
    void writeCopyOf(std::string_view bytes, int fd, off_t offset);

    // Closes the new version and puts it in the file's place. Throws std::system_error.
    void commit();

  private:
    std::string path_;    // as given, for the failures
    std::string target_;  // what is replaced (a link's target)
    std::string what_;
    std::string temporary_;  // empty: written straight into target_
    UniqueFd fd_;
    bool committed_ = false;
    bool kernelCopies_ = true;  // until the system refuses to copy between the two
};

}  // namespace textio
