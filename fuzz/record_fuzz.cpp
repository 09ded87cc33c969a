// SPDX-License-Identifier: Apache-2.0
// The stream's message handler end to end: a message in, the record file and the window changes
// out, against the cutting rule and the six-line record read word for word. A record that the
// text copy could not read (not UTF-8) is counted by class but not stored, and told to the window
// and on standard error.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/state.h"
#include "fuzz_support.h"
#include "reference_fields.h"
#include "reference_utf8.h"
#include "stream/my_listener.h"
#include "textio/console.h"

namespace {

struct Line {
    textio::Channel channel;
    std::string text;
};
std::vector<Line> lines;

// The scorer sorts by the text's length, so every class comes up; the handler must ask it about
// the cut text alone.
double lengthScore(std::string_view text) {
    return static_cast<double>(text.size() % 3) - 1.0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStandardOutput();
    textio::setConsoleTap([](textio::Channel channel, std::string_view text) {
        lines.push_back({channel, std::string(text)});
    });
    pelloran::filename.set((fuzz::scratchFolder() / "dest").string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view message = fuzz::asText(data, size);
    const std::filesystem::path record = fuzz::scratchFolder() / "dest.csv";
    std::filesystem::remove(record);
    lines.clear();

    std::vector<std::string> scored;
    std::vector<pelloran::WindowChanges> shown;
    std::vector<std::string> told;
    pelloran::MyListener listener(
        [&](std::string_view text) {
            scored.emplace_back(text);
            return lengthScore(text);
        },
        [&](pelloran::WindowChanges changes) { shown.push_back(std::move(changes)); },
        [&](std::string report) { told.push_back(std::move(report)); });

    const std::uint64_t totalBefore = pelloran::tweet_count;
    const std::uint64_t classBefore[] = {pelloran::sentimentPos, pelloran::sentimentNeu,
                                         pelloran::sentimentNeg};
    const std::optional<bool> answer = listener.on_data(message);

    fuzz::require(shown.size() == 1, "every message hands the sink its changes once");
    fuzz::require(!lines.empty() && lines[0].channel == textio::Channel::Out &&
                      std::count_if(lines.begin(), lines.end(),
                                    [](const Line& line) {
                                        return line.channel == textio::Channel::Out;
                                    }) == 1,
                  "every message writes exactly one line on standard output, first");
    std::vector<std::string> reported;
    std::vector<std::string> reports;
    for (const Line& line : lines) {
        if (line.channel == textio::Channel::Err) {
            reported.push_back(line.text);
        }
    }
    for (const std::string& report : told) {
        reports.push_back("Pelloran failure: " + report);
    }
    fuzz::require(reported == reports, "what the window is told is on standard error too");
    const pelloran::WindowChanges& changes = shown[0];
    bool exists = false;
    const std::string stored = fuzz::fileContents(record, &exists);

    const auto fields = fuzz::literalFields(message);
    if (!fields) {
        fuzz::require(!answer && !exists, "a message without a field opens no record file");
        fuzz::require(changes == pelloran::WindowChanges{} && scored.empty(),
                      "a message without a field changes nothing but the bar");
        fuzz::require(told.empty(), "a message that is not a post is not told to the window");
        fuzz::require(lines[0].text.starts_with("Error on_data: "), "it writes the error line");
        return 0;
    }
    fuzz::require(scored == std::vector<std::string>{std::string(fields->text)},
                  "the scorer gets the tweet text exactly as cut");
    const double polarity = lengthScore(fields->text);
    const auto sentiment = polarity > 0    ? pelloran::SentimentClass::Positive
                           : polarity == 0 ? pelloran::SentimentClass::Neutral
                                           : pelloran::SentimentClass::Negative;
    static constexpr std::string_view kClassLines[] = {"Sentiment: Postive", "Sentiment: Neutral",
                                                       "Sentiment: Negative"};
    const auto index = static_cast<std::size_t>(sentiment);
    fuzz::require(changes.counted == sentiment && changes.classCount == classBefore[index] + 1,
                  "the class is counted by the sign of the polarity");

    const std::string want = fuzz::literalRecord(*fields, kClassLines[index]);
    if (fuzz::referenceFirstInvalid(want) != std::string_view::npos) {
        fuzz::require(!answer && exists && stored.empty(),
                      "a record that is not UTF-8 leaves the record file created but empty");
        fuzz::require(!changes.stored && pelloran::tweet_count == totalBefore,
                      "a record that is not stored is not counted in the total");
        fuzz::require(told.size() == 1, "a post that cannot be stored is told to the window");
        fuzz::require(lines[0].text.starts_with("Error on_data: "), "it writes the error line");
        return 0;
    }
    fuzz::require(answer == true && told.empty(), "a stored record answers yes");
    fuzz::require(stored == want, "the record file holds the six-line record");
    fuzz::require(changes.stored && changes.total == totalBefore + 1 &&
                      pelloran::tweet_count == totalBefore + 1 && changes.text == fields->text,
                  "a stored record is counted and its text shown as cut");
    fuzz::require(lines[0].text == std::string(fields->user) + "\n" + std::string(fields->text),
                  "the console gets the screen name and the text");
    return 0;
}
