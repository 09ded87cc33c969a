// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>

namespace pelloran {

inline constexpr const char* kTextCopySuffix = ".txt";

// The record file is read, checked and copied in pieces of this many bytes.
inline constexpr std::size_t kTextCopyPiece = std::size_t{1} << 20;

// Copies the record file's lines, in order and unchanged, to `copyPath`, each ending with the
// platform's line end whatever it ended with before (CR LF, LF or CR). The copy is written beside
// `copyPath` and takes its place only once it is whole, so an earlier file of that name stays as
// it was until then, and for good when the copy fails. The record file is read as UTF-8. Throws
// when the record file cannot be opened or read, holds no record, holds bytes that are not UTF-8,
// or the copy cannot be written.
void makeTextCopy(const std::string& recordPath, const std::string& copyPath);

}  // namespace pelloran
