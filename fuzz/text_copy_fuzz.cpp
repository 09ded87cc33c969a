// SPDX-License-Identifier: Apache-2.0
// The text copy on any record file: the record file's lines, in order and unchanged, each ending
// with LF, up to the start of a record cut short at its end that cannot be completed, when that
// is UTF-8 text; otherwise a failure that leaves the earlier copy as it was. Either way nothing
// else is left beside the copy.

#include <algorithm>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "records/torn_record.h"
#include "reference_utf8.h"
#include "stream/text_copy.h"

namespace {

// LF, CR LF and a lone CR each end a line; text after the last line end is a line too.
std::string plainCopy(std::string_view record) {
    std::string out;
    bool open = false;
    for (std::size_t i = 0; i < record.size(); ++i) {
        const char c = record[i];
        if (c == '\n' || c == '\r') {
            out += '\n';
            open = false;
            if (c == '\r' && i + 1 < record.size() && record[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += c;
            open = true;
        }
    }
    if (open) {
        out += '\n';
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemoryFile record;
    const std::string_view input = fuzz::asText(data, size);
    // One input in eight goes in after a run of plain lines that ends near the end of the copy's
    // first read, so that its line ends and characters fall across the boundary between two
    // reads.
    std::string padding;
    if (const std::uint64_t h = fuzz::hashOf(input); h % 8 == 1) {
        padding.assign(pelloran::kTextCopyPiece - (h >> 1) % 256, 'x');
        for (std::size_t at = 79; at < padding.size(); at += 80) {
            padding[at] = '\n';
        }
    }
    const std::string content = padding + std::string(input);
    record.assign(content);
    // The start of a record cut short at the end, after a whole one, stays out of the copy when
    // it would be cut, and is copied as it is when it would be completed: which one that is,
    // torn_record_fuzz checks. It lies in the input, as records have no line of the padding.
    const std::size_t window = std::min(content.size(), pelloran::kTornRecordWindow);
    const std::size_t torn =
        pelloran::judgeRecordEnd(std::string_view(content).substr(content.size() - window),
                                 window == content.size())
            .cut;
    fuzz::require(torn <= input.size(), "a record cut short lies after the padding");
    const std::string_view kept = input.substr(0, input.size() - torn);
    // The padding is plain lines, so the yardstick reads only the input after it.
    std::string expected = padding + plainCopy(kept);
    if (kept.empty() && !padding.empty() && padding.back() != '\n') {
        expected += '\n';
    }

    static const std::filesystem::path folder = [] {
        std::filesystem::create_directory(fuzz::scratchFolder() / "copy");
        return fuzz::scratchFolder() / "copy";
    }();
    const std::filesystem::path copy = folder / "dest.txt";
    const std::string earlier = "Twitter Username: earlier\nTweet: an earlier copy\n";
    {
        const textio::UniqueFd fd(
            ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        textio::writeAll(fd.get(), earlier, "cannot write", copy.string());
    }

    // A record file that holds nothing (no record reached it) is not copied either.
    const bool copies = fuzz::referenceFirstInvalid(kept) == std::string_view::npos &&
                        !(padding.empty() && kept.empty());
    try {
        pelloran::makeTextCopy(record.path(), copy.string());
        fuzz::require(copies, "only a UTF-8 record file that holds something is copied");
        fuzz::require(fuzz::fileContents(copy) == expected,
                      "the copy holds the record file's lines, each ending in LF");
    } catch (const std::exception&) {
        fuzz::require(!copies, "a UTF-8 record file that holds something is copied");
        fuzz::require(fuzz::fileContents(copy) == earlier,
                      "a copy that fails leaves the earlier copy as it was");
    }
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        static_cast<void>(entry);
        ++entries;
    }
    fuzz::require(entries == 1, "nothing but the copy is left in its folder");
    return 0;
}
