// SPDX-License-Identifier: Apache-2.0
// demo-shots <banner.jpg> <folder>: the README's pictures of the two pages, grabbed on Qt's
// offscreen platform from pelloran-demo's window while it works, each page raised and filled by
// its own widgets as a user would: <folder>/tweet-stream.png with a stream of sample posts under
// way, <folder>/get-user-tweets.png with the export of thirty_posts just done. The sample
// service's posts come at once and from a fixed seed, so that the pictures come out the same.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/state.h"
#include "demo/demo_parts.h"
#include "demo/sample/sample_service.h"
#include "gui/application.h"
#include "program/program_parts.h"
#include "stream/page2.h"
#include "textio/console.h"
#include "timeline/page3.h"

namespace {

constexpr std::size_t kStreamPosts = 57;
const QString kDestinationFolder = QStringLiteral("Documents/Pelloran");

// Serves events until `done` holds; false after a minute.
bool serveUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

bool save(QWidget& window, const QString& folder, const char* name) {
    QApplication::processEvents();
    const QString file = folder + QLatin1Char('/') + QLatin1String(name);
    if (!window.grab().save(file, "PNG")) {
        std::fprintf(stderr, "demo-shots: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

// pelloran-demo's window over a sample service whose stream sends kStreamPosts posts at once.
class Shots {
  public:
    explicit Shots(const QString& banner) : service_(sample::Pace::quick(kStreamPosts, 8)) {
        // The files go to a folder of its own, which the pictures show by a name of the user's
        // kind: the working directory is that folder.
        QDir::setCurrent(files_.path());
        QDir().mkpath(kDestinationFolder);
        pelloran::ProgramParts parts = pelloran::demoParts(service_);
        parts.seams.saveDialog = [](QWidget*) {
            return kDestinationFolder + QStringLiteral("/sample-posts");
        };
        window_ = pelloran::buildProgramWindow(std::move(parts), banner);
        pelloran::showSampleAccounts(*window_);
        window_->show();
        // The information box that ends an export is dismissed, as a user would.
        QObject::connect(&dismiss_, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->accept();
            }
        });
        dismiss_.start(20);
    }

    // Draws both pictures into `folder`; the status to end with.
    int draw(const QString& folder) {
        window_->tweetStreamButton()->click();
        pelloran::Page2& stream = *window_->mainView()->page2();
        stream.getDest()->button()->click();
        stream.myDestination()->insert(QStringLiteral("#pelloran"));
        stream.runButton()->click();
        const QString stored = QStringLiteral("Tweets saved: ") + QString::number(kStreamPosts);
        // And the status line has the project's usage of this cycle, which the page reads from
        // the sample service beside the stream.
        if (!serveUntil([&] {
                return stream.labelCounter()->text() == stored &&
                       stream.statusLine()->text().contains(QStringLiteral("the project has read"));
            }) ||
            !save(*window_, folder, "tweet-stream.png")) {
            return 1;
        }

        window_->userTweetsButton()->click();
        pelloran::Page3& user = *window_->mainView()->page3();
        user.getDest()->button()->click();
        user.myDestination()->insert(QStringLiteral("thirty_posts"));
        user.run()->click();
        if (!serveUntil([&] {
                return user.tweetCounter()->text() == QStringLiteral("Tweets saved: 30");
            }) ||
            !save(*window_, folder, "get-user-tweets.png")) {
            return 1;
        }
        return 0;
    }

    // The files the pictures' runs wrote go; the stream has sent all its posts.
    void removeFiles() { files_.remove(); }

  private:
    sample::SampleService service_;
    QTemporaryDir files_;
    std::unique_ptr<pelloran::MainWindow> window_;
    QTimer dismiss_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: demo-shots <banner.jpg> <folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Named from here: the pictures are drawn in a folder of their own.
    const QString banner = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString folder = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    gui::Application app(argc, argv);
    Shots shots(banner);
    const int status = shots.draw(folder);
    shots.removeFiles();
    // The stream is still open: end as the program ends, with nothing torn down under it.
    textio::flushConsole();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
