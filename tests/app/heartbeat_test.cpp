// SPDX-License-Identifier: Apache-2.0
// Run presses: the operation first, then one heartbeat worker per press that returned normally.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <set>
#include <stdexcept>

#include "app/run_dispatch.h"
#include "gui/window_work.h"
#include "tests/app/heartbeat_lines.h"
#include "tests/support/console_recorder.h"

namespace pelloran {
namespace {

// Run presses go through runDispatch, which hands the field's text to the operation and starts a
// worker only if that returns. The tests follow this through recorded console lines. Heartbeats
// come in their own time, so their names are waited for, while the "started" lines are counted
// exactly.
size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

std::set<std::string> workerNames(const std::vector<std::string>& lines) {
    std::set<std::string> names;
    for (const std::string& line : lines) {
        if (auto name = test::heartbeatName(line)) {
            // A worker repeats its line, and the set folds the repeats, so its size is the number
            // of different workers.
            names.insert(*name);
        }
    }
    return names;
}

TEST(RunDispatch, ThreePressesStartThreeNamedWorkers) {
    QLineEdit field;
    field.setText("#rain");
    QPushButton run("Run");
    std::vector<QString> given;
    gui::onClicked(&run, "Run", [&] {
        runDispatch(field, [&](const QString& text) { given.push_back(text); });
    });

    test::ConsoleRecorder console;
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(&run, Qt::LeftButton);
    }
    EXPECT_EQ(given, (std::vector<QString>{"#rain", "#rain", "#rain"}));
    // Each worker's first line comes at once; later ones every 5 seconds.
    ASSERT_TRUE(console.waitOut([](const auto& out) { return workerNames(out).size() == 3; }))
        << "heartbeats seen: " << workerNames(console.out()).size();
    EXPECT_EQ(countOf(console.out(), "started"), 3u);
    // With "started" in front, no heartbeat line came before the first operation was over.
    EXPECT_EQ(console.out().front(), "started");
}

TEST(RunDispatch, AFailedOperationStartsNoWorker) {
    QLineEdit field;
    test::ConsoleRecorder console;
    // Called without onClicked around it, so the exception has to pass through runDispatch to the
    // caller unchanged in type.
    EXPECT_THROW(runDispatch(field, [](const QString&) { throw std::runtime_error("refused"); }),
                 std::runtime_error);
    EXPECT_EQ(countOf(console.out(), "started"), 0u);
}

}  // namespace
}  // namespace pelloran
