// SPDX-License-Identifier: Apache-2.0
#include "textio/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace textio {

// Loops over POSIX write until a text is out; writeAll hands the loop's error code to
// throwSystemError through errno.
void throwSystemError(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

int writeFully(int fd, std::string_view bytes, std::size_t& written) noexcept {
    written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            // After a short write of 3 bytes out of 10, the next call sends the remaining 7.
            written += static_cast<std::size_t>(n);
        } else if (n == 0) {
            // A return of 0 sets no errno, so a code is supplied here; retrying could loop
            // forever.
            return ENOSPC;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

void writeAll(int fd, std::string_view bytes, const std::string& what, const std::string& path) {
    std::size_t written = 0;
    if (const int error = writeFully(fd, bytes, written); error != 0) {
        errno = error;
        throwSystemError(what, path);
    }
}

}  // namespace textio
