// SPDX-License-Identifier: Apache-2.0
// report-shot <folder>: the README's picture of pelloran-report, <folder>/pelloran-report.png,
// grabbed from the real window on Qt's offscreen platform showing a made-up record file of six
// hours of a busy hashtag (tests/support/sample_records.h), in UTC.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "gui/application.h"
#include "report/window/report_window.h"
#include "tests/support/sample_records.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: report-shot <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // A home of its own, whose Pelloran folder holds the file, as the menu entry's runs keep it.
    const QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Documents/Pelloran"));
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    gui::Application app(argc, argv);
    const std::string path =
        home.filePath(QStringLiteral("Documents/Pelloran/riverrun.csv")).toStdString();
    {
        // Sunday 18 April 2021, 07:30 to 13:30 UTC, nine posts a minute.
        fake::SampleRecords records(1'618'731'000'000, 6 * 3'600'000, 9.0);
        std::string bytes;
        for (int i = 0; i < 3200; ++i) {
            records.append(bytes);
        }
        std::ofstream(path, std::ios::binary) << bytes;
    }
    report::ReportWindow window;
    window.resize(1200, 800);
    window.show();
    window.openRecordFile(QString::fromStdString(path));
    QDeadlineTimer deadline(60'000);
    while (!window.shown() || window.shown()->state != report::ReadState::following) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "report-shot: the window did not read the file\n");
            return 1;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QApplication::processEvents();
    const QString file = folder + QStringLiteral("/pelloran-report.png");
    if (!window.grab().save(file, "PNG")) {
        std::fprintf(stderr, "report-shot: cannot write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}
