// SPDX-License-Identifier: Apache-2.0
#include "report/window/report_program.h"

#include <iostream>
#include <string>
#include <vector>

#include "gui/application.h"
#include "report/command_line.h"
#include "report/window/report_window.h"

namespace report {

int runReport(int argc, char** argv) {
    const auto arguments = [&] { return std::vector<std::string>(argv + 1, argv + argc); };
    if (!wantsWindow(arguments())) {
        return runWithoutWindow(readCommandLine(arguments()), std::cout, std::cerr);
    }
    gui::Application app(argc, argv);  // takes Qt's own options out of argv
    const ReportCommand command = readCommandLine(arguments());
    if (command.kind != ReportCommand::Kind::window) {
        return runWithoutWindow(command, std::cout, std::cerr);
    }
    QApplication::setApplicationName(QStringLiteral("pelloran-report"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pelloran Report"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.pelloran.report"));
    ReportWindow window;
    if (!command.recordFile.empty()) {
        window.openRecordFile(QString::fromLocal8Bit(command.recordFile));
    }
    window.show();
    return QApplication::exec();
}

}  // namespace report
