// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelloran {

// A credentials file that cannot be used: missing, unreadable, not UTF-8, too short, or with a
// credential line that holds a NUL or is longer than kCredentialLimit. The message names the file
// and the failure, never its contents.
class CredentialsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The longest credential line taken, in bytes; the service's are a few dozen.
inline constexpr std::size_t kCredentialLimit = std::size_t{64} * 1024;

// The four service credentials from the first four lines of the credentials file (UTF-8).
// Lines end at LF, CRLF or a lone CR; trailing white space is cut from each value, leading
// white space stays; further lines are read (the whole file must be UTF-8) but not kept. Throws
// CredentialsError.
class keys {
  public:
    explicit keys(const std::filesystem::path& file = "auth.txt");

    const std::string consumer_key;
    const std::string consumer_secret;
    const std::string access_token;
    const std::string access_secret;

  private:
    explicit keys(std::vector<std::string> values);
};

}  // namespace pelloran
