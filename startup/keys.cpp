// SPDX-License-Identifier: Apache-2.0
#include "startup/keys.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "textio/utf8.h"
#include "textio/utf8_checker.h"

namespace pelloran {
namespace {

constexpr std::size_t kCredentials = 4;

std::string describe(const std::filesystem::path& file) {
    std::string quoted = file.string();
    quoted.insert(0, 1, '"');
    quoted.push_back('"');
    return quoted;
}

// The first four lines of a text fed in pieces. Lines end at LF, CR LF or a lone CR; text after
// the last line end is a line of its own. Once the fourth line has ended the rest is not looked
// at, so a file of any length costs no more than its first four lines.
class FirstLines {
  public:
    explicit FirstLines(std::string file) : file_(std::move(file)) {}

    void feed(std::string_view piece) {
        for (const char c : piece) {
            if (lines_.size() == kCredentials) {
                return;
            }
            if (afterCr_ && c == '\n') {
                afterCr_ = false;  // the LF of a CR LF
                continue;
            }
            afterCr_ = c == '\r';
            if (c == '\r' || c == '\n') {
                lines_.push_back(std::move(current_));
                current_.clear();
            } else if (current_.size() == kCredentialLimit) {
                throw CredentialsError("line " + std::to_string(lines_.size() + 1) +
                                       " of the credentials file " + file_ + " is longer than " +
                                       std::to_string(kCredentialLimit) +
                                       " bytes; no credential is that long");
            } else {
                current_.push_back(c);
            }
        }
    }

    // After the last piece: the four lines, or a failure when there are fewer.
    std::vector<std::string> finish() {
        if (lines_.size() < kCredentials && !current_.empty()) {
            lines_.push_back(std::move(current_));
        }
        if (lines_.size() < kCredentials) {
            throw CredentialsError("the credentials file " + file_ + " has " +
                                   std::to_string(lines_.size()) +
                                   " lines; it needs four: consumer key, consumer secret, access "
                                   "token, access secret");
        }
        return std::move(lines_);
    }

  private:
    std::string file_;
    std::vector<std::string> lines_;
    std::string current_;
    bool afterCr_ = false;
};

std::vector<std::string> credentialLines(const std::filesystem::path& file) {
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(file.c_str(), "rb"),
                                                                &std::fclose);
    if (!in) {
        throw CredentialsError("cannot open the credentials file " + describe(file) + ": " +
                               std::strerror(errno));
    }
    // Read to the end, as the whole file must be UTF-8 text, but kept only as far as needed.
    textio::Utf8Checker utf8;
    FirstLines lines(describe(file));
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, in.get());
        const std::string_view piece(buffer, got);
        if (!utf8.feed(piece)) {
            break;
        }
        lines.feed(piece);
        if (got < sizeof buffer) {
            break;
        }
    }
    if (std::ferror(in.get()) != 0) {
        throw CredentialsError("cannot read the credentials file " + describe(file) + ": " +
                               std::strerror(errno));
    }
    if (!utf8.complete()) {
        throw CredentialsError("the credentials file " + describe(file) +
                               " is not valid UTF-8 text (at byte " +
                               std::to_string(utf8.characterStart()) + ")");
    }
    return lines.finish();
}

std::vector<std::string> credentialValues(const std::filesystem::path& file) {
    std::vector<std::string> values;
    for (const std::string& line : credentialLines(file)) {
        // No credential holds one; a NUL means a binary or UTF-16 file, not four lines of text.
        if (line.find('\0') != std::string::npos) {
            throw CredentialsError("line " + std::to_string(values.size() + 1) +
                                   " of the credentials file " + describe(file) +
                                   " holds a NUL character; it is not a text file of credentials");
        }
        values.emplace_back(textio::trimTrailingWhiteSpace(line));
    }
    return values;
}

}  // namespace

keys::keys(const std::filesystem::path& file) : keys(credentialValues(file)) {}

keys::keys(std::vector<std::string> values)
    : consumer_key(std::move(values.at(0)))
    , consumer_secret(std::move(values.at(1)))
    , access_token(std::move(values.at(2)))
    , access_secret(std::move(values.at(3))) {}

}  // namespace pelloran
