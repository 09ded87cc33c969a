// SPDX-License-Identifier: Apache-2.0
#pragma once

// The timeline file: each export appends one block to <destination>.txt, written as UTF-8 (the
// default text encoding here) with "\n" line ends.

#include <cstdint>
#include <string>
#include <string_view>

#include "textio/unique_fd.h"

namespace pelloran {

class TimelineFile {
  public:
    // Opens base + ".txt" for appending, creating it when missing. Throws when it cannot.
    explicit TimelineFile(const std::string& base);

    // "Twitter Username: ", "# of Followers: " and the empty line that ends the header.
    void writeHeader(std::string_view screenName, std::int64_t followers);

    // One "Tweet: " line, handed to the file in one piece. Throws when the file refuses it.
    void writeTweet(std::string_view text);

    // Two empty lines and the total line; then closes the file. Throws when that fails.
    void writeTotal(std::uint64_t count);

    const std::string& path() const { return path_; }

  private:
    void write(const std::string& piece);

    std::string path_;
    textio::UniqueFd fd_;  // closed by its destructor on every other way out
};

}  // namespace pelloran
