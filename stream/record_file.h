// SPDX-License-Identifier: Apache-2.0
#pragma once

// The stream record file, <destination> + ".csv": six-line records, only ever appended, each one
// whole. Everything about the file (its name, its lock, its format, appending) is here.

#include <sys/types.h>

#include <mutex>
#include <string>
#include <string_view>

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
    static std::mutex& lock();

    // One record as it goes to the file, appended to `out`: the user, tweet, link and class lines
    // and two empty lines.
    static void format(std::string& out, const MessageFields& fields, std::string_view classLine);

    // The bytes of an open record file up to the end of its last whole record (without a record
    // that a killed run left cut short at its end: see cutTornRecord), read under lock(). Throws
    // std::system_error.
    static off_t wholeRecordsLength(int fd, const std::string& path);

    // Opens pathFor(base). Throws std::system_error.
    explicit RecordFile(std::string_view base);

    const std::string& path() const { return path_; }

    // When the file ends in the start of a record cut short right after a whole record (a run
    // killed while writing it), cuts that start off, so that the next record follows a whole one.
    // Returns how many bytes were cut: 0 also when the file ends whole, does not end in records,
    // or cannot be read. Reads only the file's end. Hold lock(). Throws std::system_error when
    // the cut fails.
    std::size_t cutTornRecord();

    // Appends `record` (hold lock()). A write that fails part-way is cut back off again, so a
    // failure leaves no piece of the record in the file. Throws std::system_error.
    void append(std::string_view record);

    // Closes now and reports a failure of the close. Throws std::system_error.
    void close();

  private:
    // How many bytes at the end of the `size` bytes of the file open for reading as `fd` are a
    // record cut short after a whole one (tornRecordLength); 0 when it cannot be read.
    static std::size_t tornEnd(int fd, off_t size);

    std::string path_;
    textio::UniqueFd fd_;
};

}  // namespace pelloran
