// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace textio {

// Writes one line (a line end is added) to standard output, whole and in order, even when
// several threads write at once. The line is queued and written by the console's own thread: at
// once after a quiet spell, and while lines come thick, together with the others that gathered
// meanwhile (within a few milliseconds), so a burst costs no flush per line. A line never waits
// for long: a console that falls far behind holds its writers back until it has caught up.
void consoleLine(std::string_view line);

// Writes one line to standard error, in order with every other line of the console, and returns
// once it is written: for the rare lines of the service clients (a wait, a give-up).
void consoleErrorLine(std::string_view line);

// The failure report for work started from the window or at start-up: names the failure on
// standard error. It is written, after every line queued before it, before this returns.
void reportFailure(std::string_view what);

// A warning on standard error: something went wrong that the program works around. Written
// like a failure report.
void reportWarning(std::string_view what);

// Returns once every line queued so far is written. The process's end calls it (it is also run
// at exit()); a process that ends with _Exit must call it first.
void flushConsole();

// Runs `work`; a failure it throws is reported (reportFailure) and goes no further. Returns
// whether the work ran to its end.
bool runReported(const std::function<void()>& work);

// The same, returning the report's text (what reportFailure was given) when the work failed, so
// that the window can show it too; nothing when the work ran to its end.
std::optional<std::string> runReporting(const std::function<void()>& work);

// Tests watch what the program writes: the tap sees every line (without its line end), in the
// order the lines are written, as it is queued, under the console's lock. An empty tap removes
// it.
enum class Channel { Out, Err };
using ConsoleTap = std::function<void(Channel, std::string_view)>;
void setConsoleTap(ConsoleTap tap);

}  // namespace textio
