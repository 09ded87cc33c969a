// SPDX-License-Identifier: Apache-2.0
#pragma once

// pelloran-report's arguments: `pelloran-report [FILE]` opens the window (on FILE),
// `pelloran-report --csv OUT FILE` and `--jsonl OUT FILE` convert without one, `--help` and
// `--version` answer. Qt's own options are taken by the toolkit before the window's arguments
// are read.

#include <ostream>
#include <string>
#include <vector>

#include "report/export_rows.h"

namespace report {

// Exit statuses: a conversion that cannot be done, and arguments that are refused.
inline constexpr int kConversionFailed = 1;
inline constexpr int kUsageRefused = 2;

struct ReportCommand {
    enum class Kind { window, convert, help, version, refused };
    Kind kind = Kind::window;
    ExportFormat format = ExportFormat::csv;
    std::string output;      // convert
    std::string recordFile;  // convert; window (empty: none yet)
    std::string refusal;     // refused: what was wrong, for a person
};

// Whether the arguments (those after the program's name) are for the window, which needs the
// toolkit first: all but the conversions, --help and --version.
bool wantsWindow(const std::vector<std::string>& arguments);

ReportCommand readCommandLine(const std::vector<std::string>& arguments);

// Does what a command without a window says: converts (one line on `err` and
// kConversionFailed when it cannot), prints the help or the version on `out`, or refuses with
// one line on `err` and kUsageRefused. Returns the exit status.
int runWithoutWindow(const ReportCommand& command, std::ostream& out, std::ostream& err);

const char* reportHelpText();

}  // namespace report
