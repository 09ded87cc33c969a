// SPDX-License-Identifier: Apache-2.0
#pragma once

// A record file written out as CSV or JSON Lines (report/export_rows.h) in one streaming pass:
// what the headless `pelloran-report --csv OUT FILE` and the window's export do.

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "report/export_rows.h"

namespace report {

// A conversion that cannot be done, in one line a person can read: the record file cannot be
// opened or read, is a directory or is not UTF-8 text; the output cannot be written or is the
// record file itself.
class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ConversionCounts {
    std::uint64_t records = 0;
    std::uint64_t skippedLines = 0;
    std::uint64_t tornBytes = 0;
};

struct ConversionWatch {
    // Told the bytes read and the file's size as the reading goes on, from the converting thread.
    std::function<void(std::uint64_t done, std::uint64_t size)> progress;
    // Once true, the conversion ends with a ConversionError, writing nothing.
    const std::atomic<bool>* stop = nullptr;
};

// Writes every record of `recordFile` to `output` as `format`. The output is written beside its
// place and put there once whole (textio/file_replacement.h): on any failure a file of that name
// keeps what it held. Records as report/record_reader.h reads them, the file's end as the stream
// judges it. Throws ConversionError.
ConversionCounts convertRecordFile(const std::string& recordFile, const std::string& output,
                                   ExportFormat format, const ConversionWatch& watch = {});

}  // namespace report
