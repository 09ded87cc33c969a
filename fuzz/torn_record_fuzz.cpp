// SPDX-License-Identifier: Apache-2.0
// The judgement of a record file's end that a killed run may have left inside a record. On any
// end: what it cuts is a tail of fewer than six lines that begins a line, what it keeps ends with
// a whole record (read by a regular expression of the six lines and UTF-8 by the reference), and
// judging what it keeps cuts nothing more. And on records the handler writes, with names and texts
// from the input: every start of the last one, cut anywhere, is cut off exactly, and a whole last
// one is kept.

#include <regex>
#include <string>

#include "fuzz_support.h"
#include "records/torn_record.h"
#include "reference_utf8.h"
#include "stream/message_fields.h"
#include "stream/record_file.h"

namespace {

// The last six lines of `text` are a record as the handler writes it, lines ending in LF or CR LF.
bool endsWithWholeRecord(const std::string& text) {
    static const std::regex record(
        "(^|\n)Twitter Username: ([^\r\n]+)\r?\nTweet: [^\r\n]*\r?\n"
        "Link: https://twitter\\.com/([^\r\n]+)/status/[0-9]+\r?\n"
        "Sentiment: (Postive|Neutral|Negative)\r?\n\r?\n\r?\n$");
    std::smatch m;
    if (!std::regex_search(text, m, record) || m[2].str() != m[3].str()) {
        return false;
    }
    const std::string recordText = text.substr(static_cast<std::size_t>(m.position(0)));
    return fuzz::referenceFirstInvalid(recordText) == std::string_view::npos;
}

// Fields for the handler's records, from the input: no line ends, valid UTF-8.
std::string lineText(std::string_view input, std::size_t from, std::size_t length) {
    std::string text(input.substr(std::min(from, input.size()), length));
    for (char& c : text) {
        if (c == '\n' || c == '\r' || (static_cast<unsigned char>(c) & 0x80) != 0) {
            c = '_';
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    const std::uint64_t h = fuzz::hashOf(input);
    const bool fromFileStart = h % 2 == 0;

    const std::size_t cut = pelloran::tornRecordLength(input, fromFileStart);
    fuzz::require(cut <= input.size(), "no more is cut than there is");
    if (cut > 0) {
        const std::string kept(input.substr(0, input.size() - cut));
        const std::string_view torn = input.substr(kept.size());
        fuzz::require(kept.ends_with('\n'), "the cut begins a line");
        fuzz::require(std::count(torn.begin(), torn.end(), '\n') < 6,
                      "what is cut is less than a record");
        fuzz::require(torn.starts_with(std::string_view("Twitter Username: ")
                                           .substr(0, std::min<std::size_t>(torn.size(), 18))),
                      "what is cut begins as a record does");
        fuzz::require(endsWithWholeRecord(kept), "what is kept ends with a whole record");
        fuzz::require(pelloran::tornRecordLength(kept, fromFileStart) == 0,
                      "what is kept is not cut again");
    }

    // Records as the handler writes them after what the input holds; the last cut short.
    pelloran::MessageFields first;
    const std::string user = "u" + lineText(input, 0, h % 15);  // screen names are never empty
    const std::string text = lineText(input, 16, (h >> 8) % 200) + "\"";
    first.user = user;
    first.text = text;
    first.link_to_tweet = pelloran::linkToTweet(user, std::to_string(h >> 20));
    std::string records;
    pelloran::RecordFile::format(records, first, "Sentiment: Neutral");
    pelloran::MessageFields second = first;
    second.link_to_tweet = pelloran::linkToTweet(user, "7");
    std::string last;
    pelloran::RecordFile::format(last, second, "Sentiment: Postive");
    const std::size_t keep = (h >> 32) % (last.size() + 1);
    const std::string file = std::string(input) + "\n" + records + last.substr(0, keep);
    const std::size_t expected = keep == last.size() ? 0 : keep;
    fuzz::require(pelloran::tornRecordLength(file, fromFileStart) == expected,
                  "the start of a record after a whole one is cut off exactly");
    return 0;
}
