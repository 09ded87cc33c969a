#pragma once

// The stream record file, filename + ".csv": six-line records, only ever appended.

#include <string>
#include <string_view>

#include "stream/message_fields.h"
#include "stream/unique_fd.h"

namespace pelloran {

// The platform's line end.
inline constexpr std::string_view kLineEnd = "\n";

inline constexpr std::string_view kRecordSuffix = ".csv";

// One record as it goes to the file: user, tweet, link, class line and two empty lines.
std::string formatRecord(const MessageFields& fields, std::string_view classLine);
// The same, appended to `out`.
void appendRecord(std::string& out, const MessageFields& fields, std::string_view classLine);

// The record file opened for appending (created when missing) for one message; closed when it
// goes out of scope.
class RecordFile {
  public:
    explicit RecordFile(std::string path);  // throws std::system_error

    // Appends `record` in one write. A write that fails part-way is cut back off again, so a
    // failure leaves no piece of the record in the file. Throws std::system_error.
    void append(std::string_view record);

    // Closes now and reports a failure of the close. Throws std::system_error.
    void close();

  private:
    std::string path_;
    UniqueFd fd_;
};

}  // namespace pelloran
