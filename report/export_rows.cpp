// SPDX-License-Identifier: Apache-2.0
#include "report/export_rows.h"

#include <array>
#include <optional>

#include "report/byte_scan.h"
#include "report/post_time.h"
#include "report/tweet_text.h"

namespace report {
namespace {

constexpr std::string_view kCsvHeader =
    "created_at,username,id,link,sentiment,text,sentiment_label\r\n";

void appendCsvField(std::string_view field, std::string& out) {
    // The bytes that make a field need its quotes (RFC 4180, 2.6).
    if (!scan::holdsAny(field, ',', '"', '\r', '\n')) {
        out.append(field);
        return;
    }
    out += '"';
    for (std::size_t at = 0;;) {
        const std::size_t quote = field.find('"', at);
        if (quote == std::string_view::npos) {
            out.append(field, at);
            break;
        }
        out.append(field, at, quote + 1 - at).append(1, '"');  // a quote is written twice
        at = quote + 1;
    }
    out += '"';
}

// The bytes a JSON string writes as escapes (RFC 8259, 7): the quote, the backslash and the
// control characters.
constexpr std::array<bool, 256> kJsonSpecial = [] {
    std::array<bool, 256> special{};
    for (std::size_t c = 0; c < 0x20; ++c) {
        special[c] = true;
    }
    special['"'] = true;
    special['\\'] = true;
    return special;
}();

void appendJsonString(std::string_view text, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;  // the start of the bytes not written yet
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (!kJsonSpecial[c]) {
            continue;
        }
        out.append(text, run, at - run);
        run = at + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out.append("\\u00").append(1, kHex[c >> 4]).append(1, kHex[c & 0xF]);
                break;
        }
    }
    out.append(text, run);
    out += '"';
}

}  // namespace

void RowWriter::appendHeader(std::string& out) const {
    if (format_ == ExportFormat::csv) {
        out.append(kCsvHeader);
    }
}

void RowWriter::appendRow(const StoredRecord& record, std::string& out) {
    text_.clear();
    appendTweetText(record.rawText, text_);
    const std::optional<std::int64_t> ms = postTimeMs(record.statusId);
    if (format_ == ExportFormat::csv) {
        if (ms) {
            times_.append(*ms, out);
        }
        out += ',';
        appendCsvField(record.user, out);
        out.append(1, ',').append(record.statusId).append(1, ',');
        appendCsvField(record.link, out);
        out.append(1, ',').append(storedWord(record.sentiment)).append(1, ',');
        appendCsvField(text_, out);
        out.append(1, ',').append(className(record.sentiment)).append("\r\n");
        return;
    }
    out += "{\"created_at\":";
    if (ms) {
        out += '"';
        times_.append(*ms, out);
        out += '"';
    } else {
        out += "null";
    }
    out += ",\"username\":";
    appendJsonString(record.user, out);
    out.append(",\"id\":\"").append(record.statusId).append("\",\"link\":");
    appendJsonString(record.link, out);
    out.append(",\"sentiment\":\"").append(storedWord(record.sentiment)).append("\",\"text\":");
    appendJsonString(text_, out);
    out.append(",\"sentiment_label\":\"").append(className(record.sentiment)).append("\"}\n");
}

}  // namespace report
