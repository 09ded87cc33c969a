// A failure in work started from the window is reported on standard error at the event dispatch,
// and the window goes on working.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <stdexcept>

#include "gui/window_work.h"
#include "support/console_recorder.h"

namespace pelloran {
namespace {

TEST(FailureReport, AThrowingButtonIsReportedAndTheWindowStaysUsable) {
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
    onClicked(failing, [&] {
        ++failingPresses;
        throw std::runtime_error("cannot open \"out.csv\"");
    });
    onClicked(odd, [] { throw 42; });
    onClicked(working, [&] { ++workingPresses; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    test::ConsoleRecorder console;
    QTest::mouseClick(failing, Qt::LeftButton);
    QTest::mouseClick(odd, Qt::LeftButton);
    QTest::mouseClick(working, Qt::LeftButton);
    QTest::mouseClick(failing, Qt::LeftButton);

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
}

// Behind the buttons' own reports: a failure that escapes any event handler still reaches the
// application's event dispatch, is reported there, and the event loop goes on.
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
    test::ConsoleRecorder console;
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&failing, &event));
    ASSERT_EQ(console.err().size(), 1u);
    EXPECT_NE(console.err()[0].find("handler failed"), std::string::npos);

    bool ranLater = false;
    QTimer::singleShot(0, [&] { ranLater = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranLater; }, 5000));
}

}  // namespace
}  // namespace pelloran
