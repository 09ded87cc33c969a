// SPDX-License-Identifier: Apache-2.0
// Throughput of the analyser on one core over tweet-like texts as the program receives them
// (JSON escapes left in, trailing quote), and the cost of building it from the lexicon.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sentiment/analyser.h"

namespace {

// Builds the texts from words drawn with equal chance, so the make-up of the list sets the mix of
// plain, scored and escaped tokens. Doubled backslashes leave the JSON escapes as literal
// characters: the heart entry is twelve bytes of text, not an emoji.
std::vector<std::string> tweetLikeTexts(std::size_t count) {
    const std::vector<std::string_view> words = {
        "the",
        "a",
        "to",
        "and",
        "is",
        "it",
        "of",
        "I",
        "you",
        "this",
        "that",
        "my",
        "on",
        "for",
        "with",
        "just",
        "today",
        "game",
        "people",
        "new",
        "time",
        "@user",
        "#news",
        "RT",
        "https:\\/\\/t.co\\/Ab12Cd",
        "good",
        "great",
        "love",
        "happy",
        "bad",
        "hate",
        "sad",
        "awesome",
        "terrible",
        "not",
        "never",
        "don't",
        "very",
        "really",
        "so",
        "kind",
        "but",
        "least",
        "no",
        "LOL",
        "AMAZING",
        ":)",
        ":(",
        ":-D",
        "<3",
        "&amp;",
        "!!",
        "?",
        "wtf",
        "omg",
        "\\ud83d\\ude02",
        "\\ud83d\\ude2d",
        "\\u2764\\ufe0f",
        "\\ud83d\\udd25",
        "can\\u2019t",
        "\\n",
        "\\\"quoted\\\"",
        "win",
        "lose",
        "vote",
        "election",
        "weather",
    };
    // A fixed seed repeats the same texts from run to run, which keeps figures comparable; another
    // standard library may draw differently from the same seed.
    std::mt19937 random(42);
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    // Mixed lengths: mostly short posts, some near the 280-character limit.
    std::discrete_distribution<int> band({50, 35, 15});
    std::vector<std::string> texts;
    texts.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t limit = band(random) == 0 ? 60 : band(random) == 1 ? 140 : 280;
        // Lengths are in bytes, escapes included: a limit of 60 gives targets from 20 to 60. The
        // last word may carry a text past its target.
        std::uniform_int_distribution<std::size_t> length(limit / 3, limit);
        const std::size_t target = length(random);
        std::string text;
        while (text.size() < target) {
            text += words[pick(random)];
            text += ' ';
        }
        // Turns the final space into the closing quote without changing the size. The text is
        // never empty here, since the smallest target is 20.
        text.back() = '"';
        texts.push_back(std::move(text));
    }
    return texts;
}

void BM_PolarityPerText(benchmark::State& state) {
    const std::vector<std::string> texts = tweetLikeTexts(4000);
    // Fetched before the timed loop, so that building the shared analyser is not counted.
    const sentiment::Analyser& analyser = sentiment::Analyser::shared();
    std::size_t bytes = 0;
    for (const std::string& t : texts) {
        bytes += t.size();
    }
    // One iteration scores the whole batch of 4000 texts, so the reported time is per batch; the
    // item rate below gives texts per second.
    for (auto _ : state) {
        for (const std::string& t : texts) {
            benchmark::DoNotOptimize(analyser.polarity(t));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["avg_bytes"] = static_cast<double>(bytes) / static_cast<double>(texts.size());
}
BENCHMARK(BM_PolarityPerText)->Unit(benchmark::kMillisecond);

void BM_LexiconLoad(benchmark::State& state) {
    for (auto _ : state) {
        // A new analyser each time rather than the shared one, so every iteration pays for
        // construction, and for destruction too.
        const sentiment::Analyser analyser;
        benchmark::DoNotOptimize(&analyser);
    }
}
BENCHMARK(BM_LexiconLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
