// SPDX-License-Identifier: Apache-2.0
#include "records/torn_record.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "records/record_format.h"
#include "textio/utf8_checker.h"

namespace pelloran {
namespace {

// What a line of a record may hold after its label: UTF-8 text without a line end in it. A line
// cut short may end inside a character.
bool plainText(std::string_view text, bool cutShort) {
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        return false;
    }
    textio::Utf8Checker checker;
    return checker.feed(text) && (cutShort || checker.complete());
}

bool digits(std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether `line` (without its line end) is line `index` of a record, or, when `cutShort`, the
// start of one. `user` is the record's screen name, from its first line.
bool recordLine(std::size_t index, std::string_view line, std::string_view user, bool cutShort) {
    // A label cut short, or the whole label followed by what may come after it.
    const auto labelled = [&](std::string_view label, auto&& rest) {
        if (line.size() < label.size()) {
            return cutShort && label.starts_with(line);
        }
        return line.starts_with(label) && rest(line.substr(label.size()));
    };
    switch (index) {
        case 0:
            return labelled(kUserLabel, [&](std::string_view r) {
                return (cutShort || !r.empty()) && plainText(r, cutShort);
            });
        case 1:
            return labelled(kTweetLabel,
                            [&](std::string_view r) { return plainText(r, cutShort); });
        case 2: {
            const std::string link = std::string(kLinkLabel) + linkToTweet(user, "");
            return labelled(
                link, [&](std::string_view id) { return (cutShort || !id.empty()) && digits(id); });
        }
        case 3:
            for (const std::string_view classLine : kClassLines) {
                if (cutShort ? classLine.starts_with(line) : classLine == line) {
                    return true;
                }
            }
            return false;
        default:
            return line.empty();
    }
}

// Whether `text` is a whole record (`whole`) or the start of one and no more.
bool isRecord(std::string_view text, bool whole) {
    std::string_view user;
    std::size_t index = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (index == kRecordLines) {
            return false;  // more than a record
        }
        const std::size_t lf = text.find('\n', at);
        std::string_view line = text.substr(at, lf == std::string_view::npos ? lf : lf - at);
        bool cutShort = lf == std::string_view::npos;
        // A CR ends the line as the first half of CR LF, also when the LF did not follow.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
            cutShort = false;
        }
        if (!recordLine(index, line, user, cutShort)) {
            return false;
        }
        if (index == 0 && !cutShort) {
            user = line.substr(kUserLabel.size());
        }
        if (lf == std::string_view::npos) {
            return !whole;
        }
        ++index;
        at = lf + 1;
    }
    return whole ? index == kRecordLines : index > 0 && index < kRecordLines;
}

// The start of the line that ends just before `lineStart`, if `end` shows it.
std::optional<std::size_t> previousLineStart(std::string_view end, std::size_t lineStart,
                                             bool fromFileStart) {
    if (lineStart == 0) {
        return std::nullopt;
    }
    const std::size_t lf = lineStart >= 2 ? end.rfind('\n', lineStart - 2) : std::string_view::npos;
    if (lf != std::string_view::npos) {
        return lf + 1;
    }
    return fromFileStart ? std::optional<std::size_t>(0) : std::nullopt;
}

// Where the record cut short at the end of `end` starts: just after one of the last few LFs (it
// has fewer lines than a record), with the six lines before it a whole record.
std::optional<std::size_t> tornStart(std::string_view end, bool fromFileStart) {
    std::size_t before = end.size();  // the next LF looked for lies before this
    for (std::size_t tried = 0; tried < kRecordLines && before > 0;) {
        const std::size_t lf = end.rfind('\n', before - 1);
        if (lf == std::string_view::npos) {
            break;
        }
        before = lf;
        const std::size_t start = lf + 1;
        if (start == end.size()) {
            continue;  // the file ends with a line end: no line begins there
        }
        ++tried;
        if (!isRecord(end.substr(start), false)) {
            continue;
        }
        std::optional<std::size_t> recordStart = start;
        for (std::size_t line = 0; line < kRecordLines && recordStart; ++line) {
            recordStart = previousLineStart(end, *recordStart, fromFileStart);
        }
        if (recordStart && isRecord(end.substr(*recordStart, start - *recordStart), true)) {
            return start;
        }
    }
    return std::nullopt;
}

// The line ends that make `torn`, the start of a record, a whole one, when it lacks nothing
// else: its user, tweet and link lines are whole and its class line holds a whole class word.
// They are CR LF when its last line end is (or starts) one, LF otherwise.
std::optional<std::string> completionOf(std::string_view torn) {
    const auto ended = static_cast<std::size_t>(std::count(torn.begin(), torn.end(), '\n'));
    if (ended < 3) {
        return std::nullopt;
    }
    std::size_t classStart = 0;
    for (std::size_t line = 0; line < 3; ++line) {
        classStart = torn.find('\n', classStart) + 1;
    }
    std::string_view classLine = torn.substr(classStart);
    classLine = classLine.substr(0, classLine.find('\n'));
    if (classLine.ends_with('\r')) {
        classLine.remove_suffix(1);
    }
    if (std::find(kClassLines.begin(), kClassLines.end(), classLine) == kClassLines.end()) {
        return std::nullopt;  // stops inside its class word
    }
    const bool afterCr = torn.ends_with('\r');  // the first half of a CR LF
    const std::size_t lastLf = torn.rfind('\n');
    const bool crLf = afterCr || (lastLf > 0 && torn[lastLf - 1] == '\r');
    std::string completion = afterCr ? "\n" : "";
    for (std::size_t line = ended + (afterCr ? 1 : 0); line < kRecordLines; ++line) {
        completion += crLf ? "\r\n" : "\n";
    }
    return completion;
}

}  // namespace

RecordEndVerdict judgeRecordEnd(std::string_view end, bool fromFileStart) {
    const std::optional<std::size_t> start = tornStart(end, fromFileStart);
    if (!start) {
        return {};
    }
    const std::string_view torn = end.substr(*start);
    if (std::optional<std::string> completion = completionOf(torn)) {
        return {RecordEndVerdict::Mend::Complete, std::move(*completion), 0};
    }
    return {RecordEndVerdict::Mend::Cut, {}, torn.size()};
}

}  // namespace pelloran
