// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace report {

// pelloran-report's main(): a conversion, --help or --version without the toolkit; otherwise the
// window, after the toolkit has taken its own options, on the record file named (if any).
int runReport(int argc, char** argv);

}  // namespace report
