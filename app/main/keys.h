#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelloran {

// A credentials file that cannot be used: missing, unreadable, not UTF-8, or too short. The
// message names the file and the failure, never its contents.
class CredentialsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The four service credentials from the first four lines of the credentials file (UTF-8).
// Lines end at LF, CRLF or a lone CR; trailing white space is cut from each value, leading
// white space stays; further lines are ignored. Throws CredentialsError.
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
