#pragma once

#include <string_view>

namespace pelloran {

// Writes one line (a line end is added) to standard output and flushes it, whole, even when
// several threads write at once.
void consoleLine(std::string_view line);

// The failure report for work started from the window or at start-up: names the failure on
// standard error.
void reportFailure(std::string_view what);

}  // namespace pelloran
