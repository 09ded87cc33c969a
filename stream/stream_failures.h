// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

namespace pelloran {

// Where the stream job's failures that arise on a stream's thread reach the window: a warning box
// titled "Tweet Stream" with the report (gui/failure_box.h). Each kind has one box at a time.
// Safe from any thread.

// A message that could not be stored (the record file cannot be opened or written).
void showRecordFailure(std::string report);

// A record file that a killed run had left ending inside a record, its last record completed or
// cut back to its last whole one.
void showRecordFileMended(std::string report);

// A stream that has given up for good.
void showStreamGaveUp(std::string report);

}  // namespace pelloran
