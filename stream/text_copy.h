// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>

#include "textio/file_replacement.h"

namespace pelloran {

inline constexpr const char* kTextCopySuffix = ".txt";

// The record file is read, checked and copied in pieces of this many bytes.
inline constexpr std::size_t kTextCopyPiece = std::size_t{1} << 20;

// Copies the record file's lines, in order and unchanged, to `copyPath`, each ending with the
// platform's line end whatever it ended with before (CR LF, LF or CR); the start of a record that
// a killed run left cut short at its end, which cannot be completed, is left out, and one that
// lacks only line ends is copied as it is (RecordFile::wholeRecordsLength). Where the copy can take
// the place of an earlier file of that name keeping all it had (textio::FileReplacement), it is
// written beside it and renamed over it once whole, so the earlier file stays as it was until
// then, and for good when the copy fails (the system copies the record file into it meanwhile, on a
// thread of its own, as cp would, while the record file is checked); otherwise it is written into
// that file, and only after the whole record file has been read and checked. A file the user may
// not write is refused and left alone. The record file is read as UTF-8. Throws when the record
// file cannot be opened or read, holds no record, holds bytes that are not UTF-8, is cut short
// while it is copied, or the copy cannot be written. `copyRange` is how the system is asked to
// copy (tests play one that copies short).
void makeTextCopy(const std::string& recordPath, const std::string& copyPath,
                  textio::CopyRange copyRange = textio::systemCopyRange);

}  // namespace pelloran
