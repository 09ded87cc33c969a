// SPDX-License-Identifier: Apache-2.0
// How the handler's window changes reach the window: merged while they wait for the GUI thread,
// and shown there in the handler's order.

#include "stream/window_changes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gui/gui_queue.h"
#include "tests/stream/stream_state.h"

namespace pelloran {
namespace {

using test::StreamState;

WindowChanges stored(SentimentClass c, std::uint64_t classCount, std::uint64_t total,
                     std::string text) {
    return {c, classCount, true, total, std::move(text)};
}

// Counted in its class, but its record could not be written.
WindowChanges countedOnly(SentimentClass c, std::uint64_t classCount) {
    return {c, classCount, false, 0, {}};
}

// Its fields were not found: only the bar drops to 5.
WindowChanges notStored() {
    return {};
}

constexpr SentimentClass Pos = SentimentClass::Positive;
constexpr SentimentClass Neu = SentimentClass::Neutral;
constexpr SentimentClass Neg = SentimentClass::Negative;

struct MergeCase {
    const char* name;
    std::vector<WindowChanges> changes;
};

void PrintTo(const MergeCase& row, std::ostream* os) {
    *os << row.name;
}

class Merged : public testing::TestWithParam<MergeCase> {
  protected:
    void SetUp() override { test::resetDisplays(); }
    void TearDown() override { test::resetDisplays(); }
};

TEST_P(Merged, LeavesTheWindowAsShowingEachInTurn) {
    const std::vector<WindowChanges>& changes = GetParam().changes;
    for (const WindowChanges& c : changes) {
        showChanges(c);
    }
    const StreamState inTurn = StreamState::now();
    test::resetDisplays();

    MergedChanges merged;
    for (const WindowChanges& c : changes) {
        merged.add(c);
    }
    EXPECT_EQ(merged.empty(), changes.empty());
    merged.show();

    EXPECT_EQ(StreamState::now(), inTurn);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Merged,
    testing::Values(
        MergeCase{"NoChanges", {}}, MergeCase{"OneStored", {stored(Pos, 1, 1, "a")}},
        MergeCase{"EveryClassThenTheLastStored",
                  {stored(Pos, 1, 1, "a"), stored(Neg, 1, 2, "b"), stored(Neu, 1, 3, "c"),
                   stored(Pos, 2, 4, "d")}},
        MergeCase{"LastCountedButNotStored",
                  {stored(Neu, 1, 1, "a"), stored(Neu, 2, 2, "b"), countedOnly(Pos, 1)}},
        MergeCase{"LastWithoutFields", {stored(Neg, 7, 120, "long ago"), notStored()}},
        MergeCase{"StoredAfterFailures",
                  {notStored(), countedOnly(Neg, 3), notStored(), stored(Pos, 9, 40, "x")}},
        MergeCase{"NothingStored", {notStored(), countedOnly(Neg, 3), countedOnly(Neg, 4)}}),
    [](const testing::TestParamInfo<MergeCase>& row) { return std::string(row.param.name); });

TEST(MergedChanges, ClearedShowsNothingAgain) {
    test::resetDisplays();
    MergedChanges merged;
    merged.add(stored(Pos, 1, 1, "a"));
    merged.clear();
    EXPECT_TRUE(merged.empty());
    merged.show();
    EXPECT_EQ(StreamState::now(), StreamState{});
}

// The changes of message i (from 1): its class is i % 3, every seventh is counted but not
// stored, and every eleventh has no fields at all.
WindowChanges messageChanges(std::uint64_t i, std::array<std::uint64_t, 3>& classCounts,
                             std::uint64_t& total) {
    if (i % 11 == 0) {
        return notStored();
    }
    const auto c = static_cast<SentimentClass>(i % 3);
    const std::uint64_t count = ++classCounts[i % 3];
    if (i % 7 == 0) {
        return countedOnly(c, count);
    }
    return stored(c, count, ++total, "tweet " + std::to_string(i));
}

// From a stream's thread, as fast as it can hand them over, while the GUI thread serves events:
// every state the GUI thread meets is one that the handler left the window in, never an older
// one than before, never older than the message handed over just before it looked, and at the
// end the last message's.
TEST(GuiWindowSink, TheGuiThreadSeesTheChangesInTheHandlersOrder) {
    constexpr std::uint64_t count = 20000;
    // What the window shows after each message, from the GUI thread's own showing of them.
    test::resetDisplays();
    std::vector<StreamState> after{StreamState::now()};
    {
        std::array<std::uint64_t, 3> classCounts{};
        std::uint64_t total = 0;
        for (std::uint64_t i = 1; i <= count; ++i) {
            showChanges(messageChanges(i, classCounts, total));
            after.push_back(StreamState::now());
        }
    }
    test::resetDisplays();

    // Seen by the GUI thread right after message `handed` was handed over.
    struct Look {
        std::uint64_t handed;
        StreamState seen;
    };
    std::vector<Look> looks;
    std::atomic<bool> done{false};
    const WindowSink sink = guiWindowSink();
    std::thread stream([&] {
        std::array<std::uint64_t, 3> classCounts{};
        std::uint64_t total = 0;
        for (std::uint64_t i = 1; i <= count; ++i) {
            sink(messageChanges(i, classCounts, total));
            if (i % 50 == 0) {
                gui::postToGui([&looks, i] { looks.push_back({i, StreamState::now()}); });
            }
        }
        done = true;
    });
    while (!done) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    stream.join();
    gui::drainGuiQueue();

    ASSERT_EQ(looks.size(), count / 50);
    std::uint64_t at = 0;  // the message whose state the last look met
    for (const Look& look : looks) {
        const std::uint64_t from = std::max(at, look.handed);
        std::uint64_t k = from;
        while (k <= count && !(after[k] == look.seen)) {
            ++k;
        }
        ASSERT_LE(k, count) << "after message " << look.handed << " the GUI thread met a state "
                            << "that no message from " << from << " on left";
        at = k;
    }
    EXPECT_EQ(StreamState::now(), after[count]);
    test::resetDisplays();
}

}  // namespace
}  // namespace pelloran
