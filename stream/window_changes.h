// SPDX-License-Identifier: Apache-2.0
#pragma once

// How the message handler's changes to the window travel: as values, one message's at a time,
// from the stream's thread to whoever shows them.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pelloran {

enum class SentimentClass { Positive, Neutral, Negative };

// What one message changes in the window, as far as the handler got with it. Carried out in the
// handler's order: the bar drops to 5, the counted class's text shows its new count, and a stored
// record then sets the bar to the total and shows the tweet and the total.
struct WindowChanges {
    std::optional<SentimentClass> counted;
    std::uint64_t classCount = 0;
    bool stored = false;
    std::uint64_t total = 0;
    std::string text;  // the stored tweet's text, exactly as cut

    friend bool operator==(const WindowChanges&, const WindowChanges&) = default;
};

// Takes each message's changes on the stream's thread, in the order of the messages.
using WindowSink = std::function<void(WindowChanges changes)>;

// The window's side: hands the changes to the GUI thread, which carries them out there in order
// (showChanges). Changes that arrive faster than the GUI thread takes them are merged while they
// wait (MergedChanges), so what waits never grows beyond one message's worth.
WindowSink guiWindowSink();

// Carries out one message's changes on the stream page's display texts and the progress bar.
// GUI thread only.
void showChanges(const WindowChanges& changes);

// A run of messages' changes as the window is left by them: for each display text and the bar,
// the last value the run gave it. Showing it once leaves the window as showing each message's
// changes in turn would, without the steps in between, which no paint could have shown anyway.
class MergedChanges {
  public:
    // `changes` came after everything added so far.
    void add(const WindowChanges& changes);
    bool empty() const { return !bar_; }
    // Empty again; keeps the tweet's buffer for the next run.
    void clear();
    // Carries the run out (GUI thread only); nothing when it is empty.
    void show() const;

  private:
    std::array<std::optional<std::uint64_t>, 3> classCounts_;  // by SentimentClass
    std::optional<std::uint64_t> total_;                       // of the last stored record
    std::string text_;                                         // of the last stored record
    std::optional<long long> bar_;                             // where the last message left it
};

}  // namespace pelloran
