// SPDX-License-Identifier: Apache-2.0
// The credentials reader on any file: the first four lines, each without its trailing white
// space, exactly when the file is UTF-8 text of at least four lines and none of the four holds a
// NUL or runs past the longest credential taken; a CredentialsError otherwise. The yardstick reads
// the line rules the plainest way.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reference_utf8.h"
#include "startup/keys.h"

namespace {

struct Unit {
    std::size_t at, length;
    char32_t codePoint;
};

// The file's lines as byte ranges: LF, CR LF or a lone CR ends a line; text after the last line
// end is a line too. Nothing when the file is not UTF-8.
std::optional<std::vector<std::vector<Unit>>> plainLines(std::string_view bytes) {
    std::vector<Unit> units;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto c = fuzz::referenceChar(bytes, at);
        if (!c) {
            return std::nullopt;
        }
        units.push_back({at, c->length, c->codePoint});
        at += c->length;
    }
    std::vector<std::vector<Unit>> lines;
    std::vector<Unit> line;
    bool open = false;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t c = units[i].codePoint;
        if (c == U'\n' || c == U'\r') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (c == U'\r' && i + 1 < units.size() && units[i + 1].codePoint == U'\n') {
                ++i;
            }
        } else {
            line.push_back(units[i]);
            open = true;
        }
    }
    if (open) {
        lines.push_back(line);
    }
    return lines;
}

std::string trimmed(std::string_view bytes, const std::vector<Unit>& line) {
    std::size_t keep = line.size();
    while (keep > 0 && fuzz::referenceWhiteSpace(line[keep - 1].codePoint)) {
        --keep;
    }
    if (keep == 0) {
        return {};
    }
    const std::size_t begin = line.front().at;
    const std::size_t end = line[keep - 1].at + line[keep - 1].length;
    return std::string(bytes.substr(begin, end - begin));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemoryFile file;
    const std::string_view bytes = fuzz::asText(data, size);
    // One input in sixteen gets a first line near the longest credential taken, in front of it.
    std::string padding;
    if (const std::uint64_t h = fuzz::hashOf(bytes); h % 16 == 1) {
        padding.assign(pelloran::kCredentialLimit - 8 + (h >> 4) % 16, 'k');
    }
    file.assign(padding + std::string(bytes));

    // The yardstick reads the input alone; the padding only lengthens the first line.
    const auto lines = plainLines(bytes);
    bool usable = lines && lines->size() >= 4;
    for (std::size_t i = 0; usable && i < 4; ++i) {
        std::size_t length = i == 0 ? padding.size() : 0;
        for (const Unit& u : (*lines)[i]) {
            length += u.length;
            usable = usable && u.codePoint != 0;  // a NUL: a binary file, not credentials
        }
        usable = usable && length <= pelloran::kCredentialLimit;
    }
    try {
        const pelloran::keys k(file.path());
        fuzz::require(usable,
                      "only UTF-8 text of four lines or more, without a NUL or an over-long "
                      "credential, is read");
        fuzz::require(k.consumer_key == padding + trimmed(bytes, (*lines)[0]) &&
                          k.consumer_secret == trimmed(bytes, (*lines)[1]) &&
                          k.access_token == trimmed(bytes, (*lines)[2]) &&
                          k.access_secret == trimmed(bytes, (*lines)[3]),
                      "the four values are the first four lines without trailing white space");
    } catch (const pelloran::CredentialsError& e) {
        fuzz::require(!usable, "a file of four usable UTF-8 lines is not refused");
        fuzz::require(std::string_view(e.what()).find(file.path()) != std::string_view::npos,
                      "the refusal names the file");
    }
    return 0;
}
