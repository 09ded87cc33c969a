// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace textio {

// Throws std::system_error for the current errno, with "<what> <path>" as its message.
[[noreturn]] void throwSystemError(const std::string& what, const std::string& path);

// Writes all of `bytes` to `fd`, going on after short writes and interruptions; a write that
// makes no progress counts as a full device. Returns 0 once everything is written, or the errno
// of the failure; `written` tells how much reached the file either way.
int writeFully(int fd, std::string_view bytes, std::size_t& written) noexcept;

// writeFully, throwing std::system_error ("<what> <path>") at a failure; what went before stays
// written.
void writeAll(int fd, std::string_view bytes, const std::string& what, const std::string& path);

}  // namespace textio
