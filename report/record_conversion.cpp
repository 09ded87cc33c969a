// SPDX-License-Identifier: Apache-2.0
#include "report/record_conversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "report/handoff.h"
#include "report/record_reader.h"
#include "textio/file_replacement.h"
#include "textio/page_buffer.h"
#include "textio/unique_fd.h"
#include "textio/utf8_checker.h"

namespace report {
namespace {

constexpr std::size_t kReadSize = std::size_t{1} << 20;
constexpr std::size_t kWriteSize = std::size_t{1} << 20;
constexpr std::size_t kMostMakers = 4;  // threads that make rows at once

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

    // The work in a row of threads, so that the system's reading and writing of the bytes and
    // the making of rows go on side by side: pieces of the file are read ahead, their records
    // found here in order, turned into rows by a few threads at once, and the rows written
    // behind, in order.
    struct Piece {
        textio::PageBuffer bytes;
        std::size_t size = 0;  // 0: the end, or the failure
        std::string failure;
        // At the end: where the character the file ends inside began, if it does.
        std::optional<std::uint64_t> cutCharacter;
    };
    struct Batch {
        textio::PageBuffer bytes;  // what the records' fields point into
        std::size_t size = 0;
        std::vector<StoredRecord> records;
        std::deque<std::string> spilled;  // fields of a record that began in an earlier piece
        std::promise<std::string> rows;
    };
    const std::size_t makers =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, kMostMakers + 1) - 1;
    const std::size_t inFlight = 2 * makers + 2;
    Handoff<textio::PageBuffer> spare(inFlight);
    Handoff<Piece> read(2);
    Handoff<std::unique_ptr<Batch>> toMake(inFlight);
    Handoff<std::future<std::string>> toWrite(inFlight);
    Handoff<std::string> emptyRows(inFlight + 1);
    for (std::size_t i = 0; i < inFlight; ++i) {
        spare.give(textio::PageBuffer(kReadSize));
    }
    std::optional<std::string> writeFailure;  // set by the writer, read once it has ended
    bool writerDone = false;

    // The reader checks the bytes' UTF-8 too, which every byte of the file must be.
    std::jthread reader([&] {
        textio::Utf8Checker utf8;
        while (std::optional<textio::PageBuffer> bytes = spare.take()) {
            Piece piece{std::move(*bytes), 0, {}, {}};
            try {
                piece.size = readSome(in.get(), piece.bytes.data(), piece.bytes.size(), recordFile);
                if (!utf8.feed(std::string_view(piece.bytes.data(), piece.size))) {
                    piece.failure = recordFile + " is not UTF-8 text (line " +
                                    std::to_string(lineAt(recordFile, utf8.characterStart())) + ")";
                } else if (piece.size == 0 && !utf8.complete()) {
                    piece.cutCharacter = utf8.characterStart();
                }
            } catch (const ConversionError& e) {
                piece.failure = e.what();
            }
            const bool last = piece.size == 0 || !piece.failure.empty();
            if (!read.give(std::move(piece)) || last) {
                return;
            }
        }
    });
    std::vector<std::jthread> rowMakers;
    for (std::size_t i = 0; i < makers; ++i) {
        rowMakers.emplace_back([&] {
            RowWriter rowWriter(format);
            while (std::optional<std::unique_ptr<Batch>> batch = toMake.take()) {
                std::string rows = emptyRows.tryTake().value_or(std::string());
                rows.reserve(kWriteSize + kWriteSize / 4);
                for (const StoredRecord& record : (*batch)->records) {
                    rowWriter.appendRow(record, rows);
                }
                (*batch)->rows.set_value(std::move(rows));
                if ((*batch)->size > 0) {
                    spare.give(std::move((*batch)->bytes));
                }
            }
        });
    }
    std::jthread writer([&] {
        std::string header;
        RowWriter(format).appendHeader(header);
        try {
            out->write(header);
            while (std::optional<std::future<std::string>> rows = toWrite.take()) {
                std::string bytes = rows->get();
                out->write(bytes);
                bytes.clear();
                emptyRows.tryGive(std::move(bytes));
            }
        } catch (const std::system_error& e) {
            writeFailure = e.what();
            // Nothing more can be written: whoever waits to give more is let go.
            toWrite.close();
        }
    });
    // Whatever ends the conversion, the threads end before the queues and the output go.
    struct Closer {
        std::function<void()> close;
        ~Closer() { close(); }
    } const closer{[&] {
        spare.close();
        read.close();
        toMake.close();
        toWrite.close();
        emptyRows.close();
        rowMakers.clear();
    }};

    std::unique_ptr<Batch> batch;
    const auto newBatch = [&](Piece* piece) {
        batch = std::make_unique<Batch>(
            Batch{piece != nullptr ? std::move(piece->bytes) : textio::PageBuffer(0),
                  piece != nullptr ? piece->size : 0,
                  {},
                  {},
                  {}});
    };
    const auto send = [&] {
        std::future<std::string> rows = batch->rows.get_future();
        if (!toMake.give(std::move(batch)) || !toWrite.give(std::move(rows))) {
            toMake.close();
            toWrite.close();
            writer.join();
            writerDone = true;
            throw ConversionError(writeFailure.value_or("cannot write " + output));
        }
    };
    RecordReader records([&](const StoredRecord& record) {
        // Fields in the piece stay there until their rows are made; others are copied.
        const char* begin = batch->bytes.data();
        const char* end = begin + batch->size;
        const auto kept = [&](std::string_view field) {
            if (field.empty() || (field.data() >= begin && field.data() + field.size() <= end)) {
                return field;
            }
            return std::string_view(batch->spilled.emplace_back(field));
        };
        batch->records.push_back(
            {kept(record.user), kept(record.rawText), kept(record.link), {}, record.sentiment});
        StoredRecord& r = batch->records.back();
        r.statusId = r.link.substr(r.link.size() - record.statusId.size());
    });
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(inStat.st_size, 0));
    std::optional<std::uint64_t> cutCharacter;
    for (;;) {
        if (watch.stop != nullptr && watch.stop->load()) {
            throw ConversionError("the conversion to " + output + " was stopped");
        }
        std::optional<Piece> piece = read.take();
        if (!piece || !piece->failure.empty()) {
            throw ConversionError(piece ? piece->failure : "cannot read " + recordFile);
        }
        if (piece->size == 0) {
            cutCharacter = piece->cutCharacter;
            break;
        }
        const std::string_view bytes(piece->bytes.data(), piece->size);
        newBatch(&*piece);
        records.feed(bytes);
        send();
        if (watch.progress) {
            watch.progress(records.bytesFed(), std::max(size, records.bytesFed()));
        }
    }
    newBatch(nullptr);
    records.endOfData();
    // A record cut short at the end may stop inside a character; it is left out.
    if (cutCharacter && *cutCharacter < records.bytesFed() - records.tornBytes()) {
        throw ConversionError(recordFile + " is not UTF-8 text: it ends inside a character");
    }
    send();
    toWrite.close();
    writer.join();
    writerDone = true;
    if (writeFailure) {
        throw ConversionError(*writeFailure);
    }
    try {
        out->commit();
    } catch (const std::system_error& e) {
        throw ConversionError(e.what());
    }
    return {records.records(), records.skippedLines(), records.tornBytes()};
}

}  // namespace report
