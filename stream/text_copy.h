#pragma once

#include <string>

namespace pelloran {

inline constexpr const char* kTextCopySuffix = ".txt";

// Copies the record file's lines, in order and unchanged, to `copyPath` (created, or emptied),
// each ending with the platform's line end whatever it ended with before (CR LF, LF or CR).
// The record file is read as UTF-8. Throws when the record file cannot be opened or read, holds
// bytes that are not UTF-8 (the copy is then left as it was), or the copy cannot be written.
void makeTextCopy(const std::string& recordPath, const std::string& copyPath);

}  // namespace pelloran
