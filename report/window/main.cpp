// SPDX-License-Identifier: Apache-2.0
#include "report/window/report_program.h"

int main(int argc, char** argv) {
    return report::runReport(argc, argv);
}
