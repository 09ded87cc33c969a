// SPDX-License-Identifier: Apache-2.0
// report_window_probe FILE: the real report window on Qt's offscreen platform, from its start to
// the moment it shows FILE read to its end; then it ends. Run beside cp(1) by report_bench, which
// takes its time and its peak memory from the system; with an empty FILE it is the window idle.

#include <QTimer>
#include <cstdio>

#include "gui/application.h"
#include "report/window/report_window.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: report_window_probe FILE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    gui::Application app(argc, argv);
    report::ReportWindow window;
    QObject::connect(&window, &report::ReportWindow::snapshotShown, [&] {
        const report::ReportSnapshot& s = *window.shown();
        if (s.state != report::ReadState::reading) {
            std::printf("records %llu bytes %llu\n", static_cast<unsigned long long>(s.records),
                        static_cast<unsigned long long>(s.bytesRead));
            QApplication::quit();
        }
    });
    window.show();
    window.openRecordFile(QString::fromLocal8Bit(argv[1]));
    return QApplication::exec();
}
