// SPDX-License-Identifier: Apache-2.0
#pragma once

// Records as rows that spreadsheets, pandas and R read: CSV (RFC 4180) or JSON Lines, in UTF-8.
// Both carry the same members, in this order: created_at (ISO 8601 in UTC, from the id; empty in
// CSV and null in JSON where the id carries no time), username, id, link, sentiment (the
// record's own word, "Postive" as stored), text (decoded: report/tweet_text.h) and
// sentiment_label ("Positive", "Neutral" or "Negative").

#include <string>
#include <string_view>

#include "report/post_time.h"
#include "report/stored_record.h"

namespace report {

enum class ExportFormat { csv, jsonLines };

class RowWriter {
  public:
    explicit RowWriter(ExportFormat format) : format_(format) {}

    // The CSV header row; nothing for JSON Lines.
    void appendHeader(std::string& out) const;

    // One row, with its line end: CR LF in CSV, LF in JSON Lines.
    void appendRow(const StoredRecord& record, std::string& out);

  private:
    ExportFormat format_;
    IsoUtcWriter times_;
    std::string text_;  // the decoded text of the record being written
};

}  // namespace report
