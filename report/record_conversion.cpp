// SPDX-License-Identifier: Apache-2.0
#include "report/record_conversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "report/record_reader.h"
#include "textio/file_replacement.h"
#include "textio/page_buffer.h"
#include "textio/unique_fd.h"
#include "textio/utf8_checker.h"

namespace report {
namespace {

constexpr std::size_t kReadSize = std::size_t{1} << 20;
constexpr std::size_t kWriteSize = std::size_t{1} << 20;

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw ConversionError(what + " " + path + ": " + std::strerror(error));
}

// Reads up to `size` bytes at the file's position, going on after interruptions.
std::size_t readSome(int fd, char* into, std::size_t size, const std::string& path) {
    for (;;) {
        const ssize_t n = ::read(fd, into, size);
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) {
            fail("cannot read the record file", path, errno);
        }
    }
}

// The line (from 1) that holds byte `offset` of the file: counted again only for the message.
std::uint64_t lineAt(const std::string& path, std::uint64_t offset) {
    const textio::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::uint64_t line = 1;
    if (!fd) {
        return line;
    }
    const textio::PageBuffer buffer(kReadSize);
    for (std::uint64_t at = 0; at < offset;) {
        const std::size_t n = readSome(
            fd.get(), buffer.data(),
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadSize, offset - at)), path);
        if (n == 0) {
            break;
        }
        line += static_cast<std::uint64_t>(std::count(buffer.data(), buffer.data() + n, '\n'));
        at += n;
    }
    return line;
}

const char* formatName(ExportFormat format) {
    return format == ExportFormat::csv ? "the CSV file" : "the JSON Lines file";
}

}  // namespace

ConversionCounts convertRecordFile(const std::string& recordFile, const std::string& output,
                                   ExportFormat format, const ConversionWatch& watch) {
    const textio::UniqueFd in(::open(recordFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) {
        fail("cannot open the record file", recordFile, errno);
    }
    struct stat inStat {};
    if (::fstat(in.get(), &inStat) != 0) {
        fail("cannot read the record file", recordFile, errno);
    }
    if (S_ISDIR(inStat.st_mode)) {
        throw ConversionError(recordFile + " is a folder, not a record file");
    }
    struct stat outStat {};
    if (::stat(output.c_str(), &outStat) == 0 && outStat.st_dev == inStat.st_dev &&
        outStat.st_ino == inStat.st_ino) {
        throw ConversionError(output + " is the record file itself; choose another name for " +
                              formatName(format));
    }

    std::optional<textio::FileReplacement> out;
    try {
        out.emplace(output, formatName(format));
    } catch (const std::system_error& e) {
        throw ConversionError(e.what());
    }
    RowWriter rows(format);
    std::string pending;
    pending.reserve(kWriteSize + 64 * 1024);
    rows.appendHeader(pending);
    const auto flush = [&] {
        try {
            out->write(pending);
        } catch (const std::system_error& e) {
            throw ConversionError(e.what());
        }
        pending.clear();
    };
    RecordReader reader([&](const StoredRecord& record) { rows.appendRow(record, pending); });

    textio::Utf8Checker utf8;
    const textio::PageBuffer buffer(kReadSize);
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(inStat.st_size, 0));
    for (;;) {
        if (watch.stop != nullptr && watch.stop->load()) {
            throw ConversionError("the conversion to " + output + " was stopped");
        }
        const std::size_t n = readSome(in.get(), buffer.data(), buffer.size(), recordFile);
        if (n == 0) {
            break;
        }
        const std::string_view piece(buffer.data(), n);
        if (!utf8.feed(piece)) {
            throw ConversionError(recordFile + " is not UTF-8 text (line " +
                                  std::to_string(lineAt(recordFile, utf8.characterStart())) + ")");
        }
        reader.feed(piece);
        if (pending.size() >= kWriteSize) {
            flush();
        }
        if (watch.progress) {
            watch.progress(reader.bytesFed(), std::max(size, reader.bytesFed()));
        }
    }
    reader.endOfData();
    // A record cut short at the end may stop inside a character; it is left out.
    if (!utf8.complete() && utf8.characterStart() < reader.bytesFed() - reader.tornBytes()) {
        throw ConversionError(recordFile + " is not UTF-8 text: it ends inside a character");
    }
    flush();
    try {
        out->commit();
    } catch (const std::system_error& e) {
        throw ConversionError(e.what());
    }
    return {reader.records(), reader.skippedLines(), reader.tornBytes()};
}

}  // namespace report
