#pragma once

// How the message handler's changes to the window travel: as values, one message's at a time,
// from the stream's thread to whoever shows them.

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
// (showChanges).
WindowSink guiWindowSink();

// Carries out one message's changes on the stream page's display texts and the progress bar.
// GUI thread only.
void showChanges(const WindowChanges& changes);

}  // namespace pelloran
