// SPDX-License-Identifier: Apache-2.0
#pragma once

// The stream record file, <destination> + ".csv": six-line records, only ever appended, each one
// whole. Everything about the file (its name, its locks, its format, appending) is here.

#include <sys/types.h>

#include <mutex>
#include <string>
#include <string_view>

#include "records/torn_record.h"
#include "stream/message_fields.h"
#include "textio/unique_fd.h"

namespace pelloran {

// The platform's line end, in the record file and in its text copy.
inline constexpr std::string_view kLineEnd = "\n";

// The record file opened for appending (created when missing) for one message; closed when it
// goes out of scope.
class RecordFile {
  public:
    static constexpr std::string_view kSuffix = ".csv";

    static std::string pathFor(std::string_view base) { return std::string(base) += kSuffix; }

    // Held by the message handler for the whole of each message, so that messages are handled
    // one at a time across all streams; whoever reads the file takes it to see whole records.
    // Other processes are kept apart by the file's own lock (records/record_lock.h), which this
    // process takes after this one.
    static std::mutex& lock();

    // One record as it goes to the file, appended to `out`: the user, tweet, link and class lines
    // and two empty lines.
    static void format(std::string& out, const MessageFields& fields, std::string_view classLine);

    // The bytes of an open record file up to the end of its last whole record, or of a last one
    // that lacks only line ends (without the start of a record that a killed run left cut short
    // at its end: see mendEnd), read under lock() and the file's shared lock. Throws
    // std::system_error.
    static off_t wholeRecordsLength(int fd, const std::string& path);

    // Opens pathFor(base). Throws std::system_error.
    explicit RecordFile(std::string_view base);

    const std::string& path() const { return path_; }

    // When the file ends in the start of a record cut short right after a whole record (a run
    // killed while writing it), mends it so that the next record follows a whole one: completes
    // it when it lacks only line ends, cuts it off otherwise (judgeRecordEnd). Returns what it
    // did: Keep also when the file cannot be read. Reads only the file's end, under the file's
    // exclusive lock, which it keeps until the file is closed. Hold lock(). Throws
    // std::system_error when the mend fails; a completion that fails part-way is taken back.
    RecordEndVerdict mendEnd();

    // Appends `record` (hold lock()), under the file's exclusive lock, which it keeps until the
    // file is closed. A write that fails part-way is cut back off again, so a failure leaves no
    // piece of the record in the file. Throws std::system_error.
    void append(std::string_view record);

    // Closes now and reports a failure of the close. Throws std::system_error.
    void close();

  private:
    // The verdict on the end of the `size` bytes of the file open for reading as `fd`
    // (judgeRecordEnd); Keep when it cannot be read.
    static RecordEndVerdict judgeEnd(int fd, off_t size);

    // Takes the file's exclusive lock, once.
    void lockForWriting();

    // Writes `bytes` at the file's end; a write that fails part-way is cut back off. Hold the
    // file's exclusive lock. Throws std::system_error ("<what> <path>").
    void appendWhole(std::string_view bytes, const char* what);

    std::string path_;
    textio::UniqueFd fd_;
    bool locked_ = false;  // the file's exclusive lock is held
};

}  // namespace pelloran
