// SPDX-License-Identifier: Apache-2.0
#include "stream/text_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "stream/record_file.h"
#include "textio/file_replacement.h"
#include "textio/page_buffer.h"
#include "textio/unique_fd.h"
#include "textio/utf8_checker.h"
#include "textio/write_all.h"

namespace pelloran {
namespace {

// The record file's lines end in LF, CR LF or CR; the copy's in LF alone, so only a CR changes.
static_assert(kLineEnd == "\n");

// Calls `use(piece, offset)` with successive pieces of the first `length` bytes of `fd`, until it
// returns false if it returns a bool. Returns how many bytes it read. Throws when the file holds
// fewer: a copy must not end early without a failure.
template <typename Use>
off_t readPieces(const textio::UniqueFd& fd, off_t length, const std::string& path, Use&& use) {
    const textio::PageBuffer buffer(kTextCopyPiece);
    off_t at = 0;
    while (at < length) {
        const auto want =
            static_cast<std::size_t>(std::min<off_t>(length - at, off_t{kTextCopyPiece}));
        const ssize_t n = ::pread(fd.get(), buffer.data(), want, at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            textio::throwSystemError("cannot read the record file", path);
        }
        if (n == 0) {
            throw std::runtime_error(path + " was cut short while it was copied: it ends after " +
                                     std::to_string(at) + " of the " + std::to_string(length) +
                                     " bytes it held; the text copy was not made");
        }
        const std::string_view piece(buffer.data(), static_cast<std::size_t>(n));
        if constexpr (std::is_same_v<decltype(use(piece, at)), bool>) {
            if (!use(piece, at)) {
                return at + n;
            }
        } else {
            use(piece, at);
        }
        at += n;
    }
    return at;
}

// The line of the record file that holds byte `offset`: CR LF, LF and a lone CR each end a line.
// Only a failure asks, so it reads the file again rather than count on every copy.
std::size_t lineAt(const textio::UniqueFd& fd, off_t offset, const std::string& path) {
    std::size_t ends = 0;
    bool afterCr = false;
    readPieces(fd, offset, path, [&](std::string_view piece, off_t) {
        for (const char ch : piece) {
            if (ch == '\r' || (ch == '\n' && !afterCr)) {
                ++ends;
            }
            afterCr = ch == '\r';
        }
    });
    return ends + 1;
}

// Writes the record file's bytes with every CR LF and lone CR made LF. A piece without a CR goes
// out as it is, copied by the system from the record file.
class LineEnds {
  public:
    LineEnds(textio::FileReplacement& copy, int record) : copy_(copy), record_(record) {}

    // `piece` is what the record file holds at `at`.
    void write(std::string_view piece, off_t at) {
        if (afterCr_ && !piece.empty() && piece.front() == '\n') {
            piece.remove_prefix(1);  // the CR before it gave the line its end
            ++at;
        }
        afterCr_ = false;
        if (piece.empty()) {
            return;
        }
        if (std::memchr(piece.data(), '\r', piece.size()) == nullptr) {
            copy_.writeCopyOf(piece, record_, at);
            lineOpen_ = piece.back() != '\n';
            return;
        }
        converted_.clear();
        while (!piece.empty()) {
            const std::size_t cr = piece.find('\r');
            converted_.append(piece.substr(0, cr));
            if (cr == std::string_view::npos) {
                break;
            }
            converted_.append(kLineEnd);
            piece.remove_prefix(cr + 1);
            if (piece.empty()) {
                afterCr_ = true;  // a LF that starts the next piece belongs to this CR
            } else if (piece.front() == '\n') {
                piece.remove_prefix(1);
            }
        }
        copy_.write(converted_);
        lineOpen_ = converted_.back() != '\n';
    }

    // The last line too ends with a line end.
    void finish() {
        if (lineOpen_) {
            copy_.write(kLineEnd);
        }
    }

  private:
    textio::FileReplacement& copy_;
    int record_;
    std::string converted_;
    bool afterCr_ = false;
    bool lineOpen_ = false;
};

// Checks the record file's pieces as UTF-8; a failure names the line.
class Utf8Check {
  public:
    Utf8Check(const textio::UniqueFd& record, const std::string& path)
        : record_(record), path_(path) {}

    void feed(std::string_view piece) {
        if (!checker_.feed(piece)) {
            fail("is not UTF-8 text");
        }
    }
    void finish() {
        if (!checker_.complete()) {
            fail("ends inside a UTF-8 character");
        }
    }

  private:
    [[noreturn]] void fail(const char* what) {
        const std::size_t line =
            lineAt(record_, static_cast<off_t>(checker_.characterStart()), path_);
        throw std::runtime_error(path_ + " " + what + " (line " + std::to_string(line) +
                                 "); the text copy was not made");
    }

    const textio::UniqueFd& record_;
    const std::string& path_;
    textio::Utf8Checker checker_;
};

// Lets the system copy the whole record file into `copy` (written beside its place, so nothing
// shows until it is committed) while this thread reads and checks it, so that the copy takes
// little longer than cp. True when what was copied is the text copy: UTF-8 with no CR, so every
// line already ends in LF (the last one gets its LF here), and as many bytes as were checked.
// False when it is not (a CR), leaving `copy` to be written afresh. Throws at a failure of
// either: the check's first.
bool copyWhileChecking(const textio::UniqueFd& record, off_t length, const std::string& path,
                       textio::FileReplacement& copy) {
    std::atomic<bool> stop{false};
    off_t copied = 0;
    std::exception_ptr copyFailure;
    std::thread copier([&] {
        try {
            copied = copy.appendCopyOf(record.get(), length, stop, path);
        } catch (...) {
            copyFailure = std::current_exception();
        }
    });
    bool plain = true;
    char last = '\n';
    off_t checked = 0;
    try {
        Utf8Check check(record, path);
        checked = readPieces(record, length, path, [&](std::string_view piece, off_t) {
            check.feed(piece);
            if (std::memchr(piece.data(), '\r', piece.size()) != nullptr) {
                plain = false;
                return false;
            }
            last = piece.back();
            return true;
        });
        if (plain) {
            check.finish();
        }
    } catch (...) {
        stop = true;
        copier.join();
        throw;
    }
    stop = !plain;
    copier.join();
    if (!plain) {
        return false;
    }
    if (copyFailure) {
        std::rethrow_exception(copyFailure);
    }
    if (copied != checked) {
        throw std::runtime_error(
            path + ": " + std::to_string(copied) + " of the " + std::to_string(checked) +
            " bytes checked reached the text copy; the text copy was not made");
    }
    if (last != '\n') {
        copy.write(kLineEnd);
    }
    return true;
}

}  // namespace

void makeTextCopy(const std::string& recordPath, const std::string& copyPath,
                  textio::CopyRange copyRange) {
    const textio::UniqueFd record(::open(recordPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!record) {
        textio::throwSystemError("cannot open the record file", recordPath);
    }
    // Streams may go on appending while we copy; records stored after this wait for the next copy.
    const off_t length = RecordFile::wholeRecordsLength(record.get(), recordPath);
    // An empty record file is one that no record reached (a full device, say): it must not
    // replace what the copy's name holds.
    if (length == 0) {
        throw std::runtime_error(recordPath + " holds no record; the text copy was not made");
    }
    static_cast<void>(::posix_fadvise(record.get(), 0, length, POSIX_FADV_SEQUENTIAL));

    textio::FileReplacement copy(copyPath, "the text copy", std::move(copyRange));
    if (!copy.writesInPlace()) {
        if (copyWhileChecking(record, length, recordPath, copy)) {
            copy.commit();
            return;
        }
        copy.restart();
    }
    // Written into, the earlier copy is gone at the first write: so the whole record file is read
    // and checked first, and only a failing write can still cost it. Written beside, a failure
    // leaves it anyway, and one pass does both.
    const bool checkFirst = copy.writesInPlace();
    if (checkFirst) {
        Utf8Check check(record, recordPath);
        readPieces(record, length, recordPath,
                   [&](std::string_view piece, off_t) { check.feed(piece); });
        check.finish();
    }
    LineEnds lineEnds(copy, record.get());
    Utf8Check check(record, recordPath);
    readPieces(record, length, recordPath, [&](std::string_view piece, off_t at) {
        if (!checkFirst) {
            check.feed(piece);
        }
        lineEnds.write(piece, at);
    });
    if (!checkFirst) {
        check.finish();
    }
    lineEnds.finish();
    copy.commit();
}

}  // namespace pelloran
