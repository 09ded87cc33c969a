// SPDX-License-Identifier: Apache-2.0
// page-shots <banner.jpg> <folder>: pictures of the two pages for the README, grabbed from the
// real main window on Qt's offscreen platform, each page raised by its navigation button as a
// user would: <folder>/tweet-stream.png and <folder>/get-user-tweets.png.

#include <QPushButton>
#include <QString>
#include <cstdio>
#include <utility>

#include "app/main/main_window.h"
#include "gui/application.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: page-shots <banner.jpg> <folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString banner = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    gui::Application app(argc, argv);
    pelloran::MainWindow window(banner);
    window.show();

    const std::pair<QPushButton*, const char*> pages[] = {
        {window.tweetStreamButton(), "tweet-stream.png"},
        {window.userTweetsButton(), "get-user-tweets.png"}};
    for (const auto& [button, name] : pages) {
        button->click();
        QApplication::processEvents();
        const QString file = folder + QLatin1Char('/') + QLatin1String(name);
        if (!window.grab().save(file, "PNG")) {
            std::fprintf(stderr, "page-shots: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
