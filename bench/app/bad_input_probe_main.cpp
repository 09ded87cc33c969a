// SPDX-License-Identifier: Apache-2.0
// The real program driven through its stream page with one bad input, against the loopback fake
// of the service: chooses a destination, types a query, presses Run, lets three tweets arrive,
// presses Stop, and prints what the user got to see and what the files hold. Run by
// bench/app/bad_inputs.sh from a folder holding auth.txt (the fake's credentials) and logo.jpg.
//
//   pelloran_bad_input_probe <destination> <query>
//
// Output, one item a line: "box <icon> <title>|<text>|<ms after Run>", "err <ms>|<line>" (standard
// error), "out <ms>|<line>" (an "Error on_data" line), "stored <n>", "file <name> <bytes or dir>",
// "peak <KiB>".

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "app/seams.h"
#include "app/state.h"
#include "program/program.h"
#include "stream/page2.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_tweets.h"
#include "tests/support/peak_memory.h"
#include "tests/support/save_dialog_stub.h"
#include "textio/console.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '|') {
            c = ' ';
        }
    }
    return text;
}

struct Seen {
    std::mutex mutex;
    std::vector<std::string> lines;
    int jobLines = 0;  // stdout lines of the stream job: a record or an error line
    Clock::time_point run;
};

void serve(int ms, const std::function<bool()>& done) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && !done()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <destination> <query>\n", argv[0]);
        return 2;
    }
    const QString destination = QString::fromUtf8(argv[1]);
    const QString query = QString::fromUtf8(argv[2]);

    fake::FakeService service;
    fake::StreamPlan plan;
    for (const char* text : {"What a wonderful day", "This is terrible", "Opens at nine"}) {
        fake::Tweet tweet;
        tweet.text = text;
        plan.steps.push_back(fake::StreamStep::message(fake::tweetJson(tweet)));
    }
    service.setStreamPlans({plan});

    static Seen seen;
    textio::setConsoleTap([](textio::Channel channel, std::string_view line) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - seen.run);
        std::lock_guard lock(seen.mutex);
        if (channel == textio::Channel::Err) {
            seen.lines.push_back("err " + std::to_string(ms.count()) + "|" +
                                 oneLine(std::string(line)));
        } else if (line != "started" && line.rfind("Current Thread: ", 0) != 0 &&
                   line != "stopped tweet stream") {
            ++seen.jobLines;
            if (line.rfind("Error on_data: ", 0) == 0) {
                seen.lines.push_back("out " + std::to_string(ms.count()) + "|" +
                                     oneLine(std::string(line)));
            }
        }
    });

    int qtArgc = 1;  // the destination and the query are ours, not Qt's
    pelloran::Program program(qtArgc, argv);
    pelloran::Seams toFake = pelloran::seams();
    toFake.stream.baseUrl = service.baseUrl();
    const pelloran::ScopedSeams seams(toFake);
    pelloran::Page2* page = program.window().mainView()->page2();
    program.window().tweetStreamButton()->click();

    QTimer boxes;
    boxes.setInterval(2);
    QObject::connect(&boxes, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - seen.run);
        {
            std::lock_guard lock(seen.mutex);
            seen.lines.push_back(
                std::string("box ") +
                (box->icon() == QMessageBox::Warning ? "warning " : "information ") +
                oneLine(box->windowTitle().toStdString()) + "|" +
                oneLine(box->text().toStdString()) + "|" + std::to_string(ms.count()));
        }
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
    });
    boxes.start();

    {
        const pelloran::test::SaveDialogStub dialog(destination);
        page->getDest()->button()->click();
    }
    page->myDestination()->setText(query);
    seen.run = Clock::now();
    page->runButton()->click();
    serve(5000, [] {
        std::lock_guard lock(seen.mutex);
        return seen.jobLines >= 3;
    });
    serve(300, [] { return false; });  // any box still on its way
    page->stopButton()->click();
    serve(300, [] { return false; });

    std::lock_guard lock(seen.mutex);
    for (const std::string& line : seen.lines) {
        std::printf("%s\n", line.c_str());
    }
    std::printf("stored %llu\n", static_cast<unsigned long long>(pelloran::tweet_count.load()));
    const std::filesystem::path folder =
        std::filesystem::path(destination.toStdString()).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder)) {
        std::error_code ec;
        const bool dir = entry.is_directory(ec);
        std::printf("file %s %s\n", oneLine(entry.path().filename().string()).c_str(),
                    dir ? "dir" : std::to_string(entry.file_size(ec)).c_str());
    }
    std::printf("peak %ld\n", pelloran::test::peakResidentKiB());
    std::fflush(stdout);
    std::_Exit(0);
}
