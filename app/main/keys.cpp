#include "app/main/keys.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "textio/utf8.h"

namespace pelloran {
namespace {

std::string describe(const std::filesystem::path& file) {
    return "\"" + file.string() + "\"";
}

std::string readAll(const std::filesystem::path& file) {
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(file.c_str(), "rb"),
                                                                &std::fclose);
    if (!in) {
        throw CredentialsError("cannot open the credentials file " + describe(file) + ": " +
                               std::strerror(errno));
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, in.get());
        bytes.append(buffer, got);
        if (got < sizeof buffer) {
            break;
        }
    }
    if (std::ferror(in.get()) != 0) {
        throw CredentialsError("cannot read the credentials file " + describe(file) + ": " +
                               std::strerror(errno));
    }
    return bytes;
}

// Lines end at LF, CRLF or a lone CR; text after the last line end is a line of its own.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

std::vector<std::string> credentialValues(const std::filesystem::path& file) {
    const std::string bytes = readAll(file);
    if (const std::size_t bad = textio::firstInvalidUtf8(bytes); bad != std::string_view::npos) {
        throw CredentialsError("the credentials file " + describe(file) +
                               " is not valid UTF-8 text (at byte " + std::to_string(bad) + ")");
    }
    const std::vector<std::string_view> lines = splitLines(bytes);
    if (lines.size() < 4) {
        throw CredentialsError("the credentials file " + describe(file) + " has " +
                               std::to_string(lines.size()) +
                               " lines; it needs four: consumer key, consumer secret, access "
                               "token, access secret");
    }
    std::vector<std::string> values;
    for (std::size_t i = 0; i < 4; ++i) {
        values.emplace_back(textio::trimTrailingWhiteSpace(lines[i]));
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
