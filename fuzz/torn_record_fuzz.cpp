// SPDX-License-Identifier: Apache-2.0
// The judgement of a record file's end that a killed run may have left inside a record. On any
// end: what it cuts is a tail of fewer than six lines that begins a line and is no record lacking
// only line ends, what it completes takes only the line ends of one (LF or CR LF), what either
// leaves ends with a whole record (read by a regular expression of the six lines and UTF-8 by the
// reference), and judging that again mends nothing more. And on records the handler writes, with
// names and texts from the input, their lines ending in LF or CR LF: every start of the last one,
// cut anywhere, is completed with exactly what it lacks when that is only line ends, and cut off
// exactly otherwise, and a whole last one is kept.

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

// `text` holds the first three lines of a record and a whole class word, and maybe what follows.
bool beginsWithFourLines(std::string_view text) {
    static const std::regex start(
        "Twitter Username: [^\r\n]+\r?\nTweet: [^\r\n]*\r?\nLink: [^\r\n]+\r?\n"
        "Sentiment: (Postive|Neutral|Negative)([\r\n][\\s\\S]*)?");
    return std::regex_match(text.begin(), text.end(), start);
}

std::string crLf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1);
    }
    return out;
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
    using Mend = pelloran::RecordEndVerdict::Mend;
    const std::string_view input = fuzz::asText(data, size);
    const std::uint64_t h = fuzz::hashOf(input);
    const bool fromFileStart = h % 2 == 0;

    const pelloran::RecordEndVerdict verdict = pelloran::judgeRecordEnd(input, fromFileStart);
    std::string mended(input);
    switch (verdict.mend) {
        case Mend::Keep:
            fuzz::require(verdict.cut == 0 && verdict.completion.empty(), "a keep changes nothing");
            break;
        case Mend::Cut: {
            fuzz::require(verdict.completion.empty(), "a cut adds nothing");
            fuzz::require(verdict.cut > 0 && verdict.cut <= input.size(),
                          "something is cut, and no more than there is");
            mended.resize(input.size() - verdict.cut);
            const std::string_view torn = input.substr(mended.size());
            fuzz::require(mended.ends_with('\n'), "the cut begins a line");
            fuzz::require(std::count(torn.begin(), torn.end(), '\n') < 6,
                          "what is cut is less than a record");
            fuzz::require(torn.starts_with(std::string_view("Twitter Username: ")
                                               .substr(0, std::min<std::size_t>(torn.size(), 18))),
                          "what is cut begins as a record does");
            fuzz::require(!beginsWithFourLines(torn), "what is cut could not be completed");
            break;
        }
        case Mend::Complete: {
            fuzz::require(verdict.cut == 0, "a completion cuts nothing");
            const std::string_view lf = "\n\n\n";
            const std::string_view crLfs = "\r\n\r\n\r\n";
            fuzz::require(!verdict.completion.empty() && (lf.ends_with(verdict.completion) ||
                                                          crLfs.ends_with(verdict.completion)),
                          "a completion is what a record's last line ends may lack");
            mended += verdict.completion;
            break;
        }
    }
    if (verdict.mend != Mend::Keep) {
        fuzz::require(endsWithWholeRecord(mended), "what a mend leaves ends with a whole record");
        fuzz::require(
            pelloran::judgeRecordEnd(mended, fromFileStart) == pelloran::RecordEndVerdict{},
            "what a mend leaves is kept");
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
    if ((h >> 3) % 4 == 0) {
        records = crLf(records);
        last = crLf(last);
    }
    const std::size_t keep = (h >> 32) % (last.size() + 1);
    const std::string file = std::string(input) + "\n" + records + last.substr(0, keep);
    // What the handler wrote up to the end of the class word, then nothing but line ends.
    const std::size_t classWordEnd = last.rfind("Postive") + 7;
    pelloran::RecordEndVerdict expected;
    if (keep >= classWordEnd && keep < last.size()) {
        expected = {Mend::Complete, last.substr(keep), 0};
    } else if (keep > 0 && keep < classWordEnd) {
        expected = {Mend::Cut, {}, keep};
    }
    fuzz::require(pelloran::judgeRecordEnd(file, fromFileStart) == expected,
                  "the start of a record after a whole one is completed or cut off exactly");
    return 0;
}
