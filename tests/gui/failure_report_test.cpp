// SPDX-License-Identifier: Apache-2.0
// A failure in work started from the window is reported on standard error and in a warning box
// that names the job, and the window goes on working.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <stdexcept>
#include <thread>

#include "gui/failure_box.h"
#include "gui/gui_queue.h"
#include "gui/window_work.h"
#include "tests/support/console_recorder.h"
#include "tests/support/message_box_catcher.h"

namespace gui {
namespace {

using pelloran::test::MessageBoxCatcher;

// The report as the box shows it: the standard error line without its tag.
std::string reportOf(const std::string& errLine) {
    const std::string tag = "Pelloran failure: ";
    return errLine.rfind(tag, 0) == 0 ? errLine.substr(tag.size()) : "<untagged> " + errLine;
}

TEST(FailureReport, AThrowingButtonIsReportedAndShownAndTheWindowStaysUsable) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* failing = new QPushButton("fail", &window);
    auto* odd = new QPushButton("odd", &window);
    auto* working = new QPushButton("work", &window);
    layout->addWidget(failing);
    layout->addWidget(odd);
    layout->addWidget(working);
    int failingPresses = 0;
    int workingPresses = 0;
    onClicked(failing, "Tweet Stream", [&] {
        ++failingPresses;
        throw std::runtime_error("cannot open \"out.csv\" <b>here</b>");
    });
    onClicked(odd, "Get User Tweets", [] { throw 42; });
    onClicked(working, "Tweet Stream", [&] { ++workingPresses; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    pelloran::test::ConsoleRecorder console;
    std::vector<std::optional<MessageBoxCatcher::Seen>> boxes;
    for (QPushButton* button : {failing, odd, working, failing}) {
        const MessageBoxCatcher catcher;
        QTest::mouseClick(button, Qt::LeftButton);
        boxes.push_back(catcher.seen());
    }

    EXPECT_EQ(failingPresses, 2);
    EXPECT_EQ(workingPresses, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(failing->isDown());
    const std::vector<std::string> err = console.err();
    ASSERT_EQ(err.size(), 3u);
    EXPECT_NE(err[0].find("cannot open \"out.csv\""), std::string::npos) << err[0];
    EXPECT_NE(err[1].find("unknown"), std::string::npos) << err[1];
    EXPECT_EQ(err[2], err[0]);
    EXPECT_TRUE(console.out().empty());

    // One box for each failure, none for the work that ran through; each shows the report that
    // standard error has, as plain text, under the job's name.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_FALSE(boxes[2].has_value());
    const std::pair<int, const char*> failed[] = {
        {0, "Tweet Stream"}, {1, "Get User Tweets"}, {3, "Tweet Stream"}};
    for (const auto& [at, job] : failed) {
        const auto& box = boxes[static_cast<std::size_t>(at)];
        ASSERT_TRUE(box.has_value()) << "no box for press " << at;
        EXPECT_EQ(box->title, job);
        EXPECT_EQ(box->text.toStdString(),
                  reportOf(err[at == 3 ? 2 : static_cast<std::size_t>(at)]));
        EXPECT_EQ(box->icon, QMessageBox::Warning);
        EXPECT_TRUE(box->okButton);
        EXPECT_EQ(box->buttons, 1);
        EXPECT_TRUE(box->modal);
    }
}

// Behind the buttons' own reports: a failure that escapes any event handler still reaches the
// application's event dispatch, is reported there and shown once the event is over, and the
// event loop goes on.
TEST(FailureReport, AnEventHandlerThatThrowsIsReportedByTheApplication) {
    class Failing : public QObject {
      public:
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) {
                throw std::runtime_error("handler failed");
            }
            return QObject::event(e);
        }
    } failing;
    pelloran::test::ConsoleRecorder console;
    MessageBoxCatcher catcher;
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&failing, &event));
    ASSERT_EQ(console.err().size(), 1u);
    EXPECT_NE(console.err()[0].find("handler failed"), std::string::npos);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // not inside the failing event

    ASSERT_TRUE(catcher.wait());
    EXPECT_EQ(catcher.seen()->title, "Pelloran");
    EXPECT_EQ(catcher.seen()->text, "handler failed");
    EXPECT_EQ(catcher.seen()->icon, QMessageBox::Warning);

    bool ranLater = false;
    QTimer::singleShot(0, [&] { ranLater = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranLater; }, 5000));
}

// Reports from another thread, as a stream failing on every message makes them: one box at a
// time, which does not hold back the work queued behind it; once it is dismissed, the next report
// shows again.
TEST(FailureBoxes, ReportsFromAnotherThreadShowOneBoxAtATime) {
    const FailureBoxes boxes("Tweet Stream");
    std::thread stream([&] {
        for (int i = 0; i < 1000; ++i) {
            boxes.post("cannot write to the record file " + std::to_string(i));
        }
    });
    stream.join();
    bool laterWorkRan = false;
    postToGui([&] { laterWorkRan = true; });

    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
        5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return laterWorkRan; }, 5000));  // while the box is up
    std::vector<QString> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
            shown.push_back(box->text());
        }
    }
    EXPECT_EQ(shown, std::vector<QString>{"cannot write to the record file 0"});
    EXPECT_TRUE(boxes.busy());

    {
        MessageBoxCatcher catcher;
        ASSERT_TRUE(catcher.wait());
        EXPECT_EQ(catcher.seen()->title, "Tweet Stream");
        EXPECT_EQ(catcher.seen()->icon, QMessageBox::Warning);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.busy(); }, 5000));

    MessageBoxCatcher next;
    std::thread([&] { boxes.post("the record is not valid UTF-8"); }).join();
    ASSERT_TRUE(next.wait());
    EXPECT_EQ(next.seen()->text, "the record is not valid UTF-8");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.busy(); }, 5000));
}

}  // namespace
}  // namespace gui
