#include "stream/text_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <stdexcept>

#include "stream/record_file.h"
#include "textio/unique_fd.h"
#include "textio/utf8_checker.h"
#include "textio/write_all.h"

namespace pelloran {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Calls `use` with successive pieces of the first `length` bytes of `fd`, from its start.
template <typename Use>
void readPieces(const textio::UniqueFd& fd, off_t length, const std::string& path, Use&& use) {
    std::array<char, kChunk> buffer;
    off_t at = 0;
    while (at < length) {
        const auto want = static_cast<std::size_t>(
            std::min<off_t>(length - at, static_cast<off_t>(buffer.size())));
        const ssize_t n = ::pread(fd.get(), buffer.data(), want, at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            textio::throwSystemError("cannot read the record file", path);
        }
        if (n == 0) {
            return;  // cut short from outside meanwhile: copy what is there
        }
        use(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        at += n;
    }
}

// Which line of the record file a byte is on: CR LF, LF and a lone CR each end a line.
class LineCounter {
  public:
    void count(std::string_view bytes) {
        for (const char ch : bytes) {
            if (ch == '\r' || (ch == '\n' && !afterCr_)) {
                ++ends_;
            }
            afterCr_ = ch == '\r';
        }
    }
    std::size_t current() const { return ends_ + 1; }

  private:
    std::size_t ends_ = 0;
    bool afterCr_ = false;
};

}  // namespace

void makeTextCopy(const std::string& recordPath, const std::string& copyPath) {
    const textio::UniqueFd record(::open(recordPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!record) {
        textio::throwSystemError("cannot open the record file", recordPath);
    }
    // Streams may go on appending while we copy; records stored after this wait for the next copy.
    const off_t length = RecordFile::wholeRecordsLength(record.get(), recordPath);

    // Checked whole before the copy is touched, so a bad file costs no earlier copy.
    textio::Utf8Checker checker;
    LineCounter lines;
    readPieces(record, length, recordPath, [&](std::string_view piece) {
        if (!checker.feed(piece)) {
            lines.count(piece.substr(0, checker.failedAt()));
            throw std::runtime_error(recordPath + " is not UTF-8 text (line " +
                                     std::to_string(lines.current()) +
                                     "); the text copy was not made");
        }
        lines.count(piece);
    });
    if (!checker.complete()) {
        throw std::runtime_error(recordPath + " ends inside a UTF-8 character (line " +
                                 std::to_string(lines.current()) + "); the text copy was not made");
    }

    textio::UniqueFd copy(::open(copyPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!copy) {
        textio::throwSystemError("cannot create the text copy", copyPath);
    }
    std::string out;
    out.reserve(kChunk + kChunk / 2);
    bool afterCr = false;   // a CR ended the previous piece: a LF next belongs to it
    bool lineOpen = false;  // bytes written since the last line end
    readPieces(record, length, recordPath, [&](std::string_view piece) {
        for (const char ch : piece) {
            if (afterCr && ch == '\n') {
                afterCr = false;
                continue;
            }
            afterCr = ch == '\r';
            if (ch == '\r' || ch == '\n') {
                out.append(kLineEnd);
                lineOpen = false;
            } else {
                out.push_back(ch);
                lineOpen = true;
            }
        }
        textio::writeAll(copy.get(), out, "cannot write the text copy", copyPath);
        out.clear();
    });
    if (lineOpen) {
        textio::writeAll(copy.get(), kLineEnd, "cannot write the text copy",
                         copyPath);  // the last line too ends with a line end
    }
    if (::close(copy.release()) != 0) {
        textio::throwSystemError("cannot write the text copy", copyPath);
    }
}

}  // namespace pelloran
