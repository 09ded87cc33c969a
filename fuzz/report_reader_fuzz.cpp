// SPDX-License-Identifier: Apache-2.0
// The report's reading of a record file, against a plain reading of its rule: at each line a
// record (user, tweet, link to that user's post, class line, then up to two empty lines of its
// own) or a line skipped; at the end the stream's judgement of a torn tail. Fed in any pieces it
// gives the same records, skipped lines and torn bytes. Each record's text decodes as the
// reference reads JSON string content (and then the three HTML entities), into UTF-8, and its CSV
// row reads back, by a plain RFC 4180 reading, into the same fields; so does its JSON Lines row,
// by a strict JSON parser, where the file is UTF-8. And the top counts, fed the input's words, keep
// their promises against exact counts: no count too low, none too high by more than it says.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "records/torn_record.h"
#include "reference_json.h"
#include "reference_utf8.h"
#include "report/export_rows.h"
#include "report/post_time.h"
#include "report/record_reader.h"
#include "report/top_counts.h"
#include "report/tweet_text.h"

namespace {

struct Record {
    std::string user, rawText, link, id;
    report::Sentiment sentiment;
    bool operator==(const Record&) const = default;
};

struct Reading {
    std::vector<Record> records;
    std::uint64_t skipped = 0;
    std::uint64_t torn = 0;
    bool operator==(const Reading&) const = default;
};

Reading readInPieces(const std::vector<std::string_view>& pieces) {
    Reading reading;
    report::RecordReader reader([&](const report::StoredRecord& r) {
        reading.records.push_back({std::string(r.user), std::string(r.rawText), std::string(r.link),
                                   std::string(r.statusId), r.sentiment});
    });
    for (const std::string_view piece : pieces) {
        reader.feed(piece);
    }
    reader.endOfData();
    reading.skipped = reader.skippedLines();
    reading.torn = reader.tornBytes();
    return reading;
}

constexpr std::string_view kUser = "Twitter Username: ";
constexpr std::string_view kTweet = "Tweet: ";
constexpr std::string_view kLink = "Link: https://twitter.com/";

std::optional<std::string> userOf(const std::string& line) {
    if (!line.starts_with(kUser) || line.size() == kUser.size()) {
        return std::nullopt;
    }
    return line.substr(kUser.size());
}

// The id of a link line to `user`'s post, if it is one.
std::optional<std::string> idOf(const std::string& line, const std::string& user) {
    const std::string start = std::string(kLink) + user + "/status/";
    if (!line.starts_with(start) || line.size() == start.size() ||
        line.find_first_not_of("0123456789", start.size()) != std::string::npos) {
        return std::nullopt;
    }
    return line.substr(start.size());
}

std::optional<report::Sentiment> classOf(const std::string& line) {
    if (line == "Sentiment: Postive") {
        return report::Sentiment::positive;
    }
    if (line == "Sentiment: Neutral") {
        return report::Sentiment::neutral;
    }
    if (line == "Sentiment: Negative") {
        return report::Sentiment::negative;
    }
    return std::nullopt;
}

// The four lines from `at` as a record, if they are one.
std::optional<Record> recordAt(const std::vector<std::string>& lines, std::size_t at) {
    if (at + 4 > lines.size()) {
        return std::nullopt;
    }
    const std::optional<std::string> user = userOf(lines[at]);
    if (!user || !lines[at + 1].starts_with(kTweet)) {
        return std::nullopt;
    }
    const std::optional<std::string> id = idOf(lines[at + 2], *user);
    const std::optional<report::Sentiment> sentiment = classOf(lines[at + 3]);
    if (!id || !sentiment) {
        return std::nullopt;
    }
    return Record{*user, lines[at + 1].substr(kTweet.size()), lines[at + 2].substr(6), *id,
                  *sentiment};
}

// The rule read plainly, on the whole text.
Reading referenceReading(std::string_view text) {
    // Whole lines, without their LF and one CR before it, and the start of each; the bytes after
    // the last LF are a line without its end.
    std::vector<std::string> lines;
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    for (std::size_t lf; (lf = text.find('\n', at)) != std::string_view::npos; at = lf + 1) {
        std::string line(text.substr(at, lf - at));
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        starts.push_back(at);
    }
    std::string partial(text.substr(at));
    const std::size_t partialStart = at;

    Reading reading;
    std::size_t i = 0;
    std::size_t owed = 0;
    std::size_t prefix = 0;  // whole lines at the end that begin a record
    while (i < lines.size()) {
        if (const std::optional<Record> record = recordAt(lines, i)) {
            reading.records.push_back(*record);
            i += 4;
            owed = 2;
            continue;
        }
        // Lines at the end that a record could still grow from.
        const std::size_t left = lines.size() - i;
        const std::optional<std::string> user = userOf(lines[i]);
        if (left < 4 && user && (left < 2 || lines[i + 1].starts_with(kTweet)) &&
            (left < 3 || idOf(lines[i + 2], *user))) {
            prefix = left;
            break;
        }
        if (lines[i].empty() && owed > 0) {
            --owed;
        } else {
            ++reading.skipped;
            owed = 0;
        }
        ++i;
    }
    if (prefix == 0 && (partial.empty() || (owed > 0 && partial == "\r"))) {
        return reading;
    }
    const std::size_t tailStart = prefix > 0 ? starts[lines.size() - prefix] : partialStart;
    const std::string_view end =
        text.substr(text.size() - std::min(text.size(), pelloran::kTornRecordWindow));
    const pelloran::RecordEndVerdict verdict =
        pelloran::judgeRecordEnd(end, end.size() == text.size());
    using Mend = pelloran::RecordEndVerdict::Mend;
    if (verdict.mend == Mend::Complete && prefix == 3) {
        // Lacking only its line ends: its lines all there, its class word whole.
        std::string classLine = partial;
        if (classLine.ends_with('\r')) {
            classLine.pop_back();
        }
        std::vector<std::string> whole(lines.end() - 3, lines.end());
        whole.push_back(classLine);
        if (const std::optional<Record> record = recordAt(whole, 0)) {
            reading.records.push_back(*record);
            return reading;
        }
    }
    if (verdict.mend == Mend::Cut && verdict.cut == text.size() - tailStart) {
        reading.torn = verdict.cut;
        return reading;
    }
    reading.skipped += prefix + (partial.empty() ? 0 : 1);
    return reading;
}

// The three entities, read on decoded text.
std::string withEntities(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = std::string_view(text).substr(i);
        if (rest.starts_with("&amp;")) {
            out += '&', i += 4;
        } else if (rest.starts_with("&lt;")) {
            out += '<', i += 3;
        } else if (rest.starts_with("&gt;")) {
            out += '>', i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string referenceText(std::string_view stored) {
    std::size_t backslashes = 0;
    if (stored.ends_with('"')) {
        while (backslashes + 1 < stored.size() && stored[stored.size() - 2 - backslashes] == '\\') {
            ++backslashes;
        }
        if (backslashes % 2 == 0) {
            stored.remove_suffix(1);
        }
    }
    return withEntities(fuzz::referenceContentReading(stored));
}

// One CSV record read plainly (RFC 4180): fields split at commas outside quotes, a quoted
// field's doubled quotes as one, the record ended by CR LF outside quotes.
std::optional<std::vector<std::string>> csvFields(std::string_view row) {
    if (!row.ends_with("\r\n")) {
        return std::nullopt;
    }
    row.remove_suffix(2);
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted) {
            if (c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
                fields.back() += '"', ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"' && fields.back().empty()) {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '"' || c == '\r' || c == '\n') {
            return std::nullopt;  // only inside quotes
        } else {
            fields.back() += c;
        }
    }
    return quoted ? std::nullopt : std::optional(fields);
}

const char* labelOf(report::Sentiment s) {
    return s == report::Sentiment::positive  ? "Positive"
           : s == report::Sentiment::neutral ? "Neutral"
                                             : "Negative";
}

}  // namespace

// The input's words (split at blanks and line ends) through a summary that keeps few of them.
void checkTopCounts(std::string_view input) {
    report::TopCounts counts(1 + input.size() % 7);
    std::map<std::string, std::uint64_t> exact;
    std::uint64_t added = 0;
    for (std::size_t at = 0; at < input.size();) {
        const std::size_t end = std::min(input.find_first_of(" \n", at), input.size());
        const std::string word(input.substr(at, end - at));
        counts.add(word);
        // Kept to kLongestName bytes, not ending before a UTF-8 continuation byte.
        std::size_t kept = std::min(word.size(), report::kLongestName);
        while (kept > 0 && kept < word.size() &&
               (static_cast<unsigned char>(word[kept]) & 0xC0) == 0x80) {
            --kept;
        }
        ++exact[word.substr(0, kept)];
        ++added;
        at = end + 1;
    }
    std::uint64_t total = 0;
    for (const report::TopEntry& e : counts.top(100)) {
        total += e.count;
        fuzz::require(e.count >= exact[e.name] && e.count - e.overstated <= exact[e.name],
                      "a top count is within what it may overstate");
    }
    fuzz::require(total == added, "every name added counts once");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    checkTopCounts(input);
    const Reading whole = readInPieces({input});
    fuzz::require(whole == referenceReading(input), "the reading is the rule's");
    for (const std::vector<std::string_view>& pieces : fuzz::readSplits(input)) {
        fuzz::require(readInPieces(pieces) == whole, "the pieces do not change the reading");
    }

    const bool utf8 = fuzz::referenceFirstInvalid(input) == std::string_view::npos;
    report::RowWriter csv(report::ExportFormat::csv);
    report::RowWriter jsonLines(report::ExportFormat::jsonLines);
    for (const Record& r : whole.records) {
        const std::string text = report::tweetText(r.rawText);
        fuzz::require(text == referenceText(r.rawText), "the text decodes as the reference reads");
        fuzz::require(fuzz::referenceFirstInvalid(text) == std::string_view::npos,
                      "the text is UTF-8");
        const report::StoredRecord stored{r.user, r.rawText, r.link, r.id, r.sentiment};
        std::string time;
        if (const std::optional<std::int64_t> ms = report::postTimeMs(r.id)) {
            report::appendIsoUtc(*ms, time);
        }
        const std::string word(report::storedWord(r.sentiment));
        std::string row;
        csv.appendRow(stored, row);
        fuzz::require(csvFields(row) == std::vector<std::string>{time, r.user, r.id, r.link, word,
                                                                 text, labelOf(r.sentiment)},
                      "the CSV row reads back into the record's fields");
        if (!utf8) {
            continue;
        }
        row.clear();
        jsonLines.appendRow(stored, row);
        fuzz::require(row.ends_with('\n') && row.find('\n') == row.size() - 1,
                      "a JSON Lines row is one line");
        const nlohmann::json parsed = fuzz::strictJson(row);
        fuzz::require(!parsed.is_discarded() && parsed.is_object() && parsed.size() == 7,
                      "the JSON Lines row is an object of seven members");
        fuzz::require(
            parsed["username"] == r.user && parsed["id"] == r.id && parsed["link"] == r.link &&
                parsed["sentiment"] == word && parsed["text"] == text &&
                parsed["sentiment_label"] == labelOf(r.sentiment) &&
                (time.empty() ? parsed["created_at"].is_null() : parsed["created_at"] == time),
            "the JSON Lines row reads back into the record's fields");
    }
    return 0;
}
