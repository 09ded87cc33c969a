#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace textio {

// Writes one line (a line end is added) to standard output and flushes it, whole, even when
// several threads write at once.
void consoleLine(std::string_view line);

// The failure report for work started from the window or at start-up: names the failure on
// standard error.
void reportFailure(std::string_view what);

// A warning on standard error: something went wrong that the program works around.
void reportWarning(std::string_view what);

// Runs `work`; a failure it throws is reported (reportFailure) and goes no further. Returns
// whether the work ran to its end.
bool runReported(const std::function<void()>& work);

// The same, returning the report's text (what reportFailure was given) when the work failed, so
// that the window can show it too; nothing when the work ran to its end.
std::optional<std::string> runReporting(const std::function<void()>& work);

// Tests watch what the program writes: the tap sees every line (without its line end) right
// after it was written, under the console's lock. An empty tap removes it.
enum class Channel { Out, Err };
using ConsoleTap = std::function<void(Channel, std::string_view)>;
void setConsoleTap(ConsoleTap tap);

}  // namespace textio
