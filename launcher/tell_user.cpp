// SPDX-License-Identifier: Apache-2.0
#include "launcher/tell_user.h"

#include <QApplication>
#include <cstdio>
#include <memory>

namespace pelloran::launcher {

void showBox(QMessageBox::Icon icon, const QString& text) {
    // The window class on X11 is the application's name (and the instance name argv[0]); on
    // Wayland the application id is the desktop file name. Both are the program's: "pelloran".
    QCoreApplication::setApplicationName(QStringLiteral("pelloran"));
    QGuiApplication::setDesktopFileName(QStringLiteral("pelloran"));

    // The launcher makes its application only here, so a start that goes on to the program
    // hands it no display connection or other state of ours.
    int argc = 1;
    char name[] = "pelloran";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    if (QApplication::instance() == nullptr) {
        app = std::make_unique<QApplication>(argc, argv);
    }
    QMessageBox box(icon, QStringLiteral("Pelloran"), text, QMessageBox::Ok);
    box.exec();
}

void tellUser(QMessageBox::Icon icon, const QString& text) {
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
    showBox(icon, text);
}

}  // namespace pelloran::launcher
