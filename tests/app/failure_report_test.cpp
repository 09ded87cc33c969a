// A failure in work started from the window is reported on standard error at the event dispatch,
// and the window goes on working.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <stdexcept>

#include "app/window_work.h"
#include "support/console_recorder.h"

namespace pelloran {
namespace {

// A window with three buttons is clicked for real: one handler throws a std::runtime_error, one
// throws an int, one only counts. Neither exception may get out of the click that raised it, so
// that the later presses still arrive; the press counters and the recorded console lines are then
// checked together.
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
    // A second press on the failing button shows that its handler is still connected and reports a
    // repeated failure again.
    QTest::mouseClick(failing, Qt::LeftButton);

    EXPECT_EQ(failingPresses, 2);
    EXPECT_EQ(workingPresses, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(failing->isDown());
    const std::vector<std::string> err = console.err();
    // Four presses, three failures: err[0] and err[2] come from the failing button, err[1] from
    // the thrown int, which has no what() to quote.
    ASSERT_EQ(err.size(), 3u);
    EXPECT_NE(err[0].find("cannot open \"out.csv\""), std::string::npos) << err[0];
    EXPECT_NE(err[1].find("unknown"), std::string::npos) << err[1];
    EXPECT_EQ(err[2], err[0]);
    EXPECT_TRUE(console.out().empty());
}

}  // namespace
}  // namespace pelloran
