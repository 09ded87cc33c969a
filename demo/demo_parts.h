// SPDX-License-Identifier: Apache-2.0
#pragma once

// What pelloran-demo hands the program's window: the sample service's credentials, every
// service address pointed at it, and a title that says it is a demo; and what it tells the user
// of the sample accounts.

#include <QString>
#include <string>

#include "demo/sample/sample_service.h"
#include "program/main_window.h"
#include "program/program_parts.h"

namespace pelloran {

inline constexpr const char* kDemoTitle = "Pelloran (demo: sample posts, no service)";

// The demo's parts: the credentials `service` takes, both families of requests and both APIs
// pointed at it with a service context of the demo's own (so that it shares no lock, token or
// switch with another program), the platform's save dialog, and kDemoTitle.
ProgramParts demoParts(const sample::SampleService& service);

// The line on standard error at start: that a sample service answers, where, and the accounts
// that Get User Tweets knows.
std::string demoLine(const sample::SampleService& service);

// Names the sample accounts in the user page's name field (a hint while it is empty, and its
// tooltip).
void showSampleAccounts(MainWindow& window);

}  // namespace pelloran
