// SPDX-License-Identifier: Apache-2.0
// One analyser serves every thread at once; run this under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "sentiment/analyser.h"

namespace {

std::vector<std::string> sampleTexts() {
    const char* const words[] = {"good",  "not", "bad", "VERY",           "but",
                                 "kind",  "of",  ":)",  "\\ud83d\\ude00", "the",
                                 "movie", "!",   "??",  "least"};
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < 500; ++k) {
        std::string text;
        for (std::size_t w = 0; w < 3 + k % 17; ++w) {
            text += words[(k * 7 + w * 3) % std::size(words)];
            text += (k + w) % 5 == 0 ? "" : " ";
        }
        text += '"';
        texts.push_back(std::move(text));
    }
    return texts;
}

TEST(AnalyserThreads, ManyThreadsScoreTheSameAsOne) {
    const std::vector<std::string> texts = sampleTexts();
    constexpr std::size_t kThreads = 8;
    std::vector<std::vector<double>> results(kThreads);
    {
        // Run on its own, as ctest runs it, the threads also race for the first use of
        // shared(), which builds the analyser.
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < kThreads; ++t) {
            threads.emplace_back([&texts, &out = results[t]] {
                const sentiment::Analyser& analyser = sentiment::Analyser::shared();
                for (int pass = 0; pass < 4; ++pass) {
                    out.clear();
                    for (const std::string& text : texts) {
                        out.push_back(analyser.polarity(text));
                    }
                }
            });
        }
    }
    std::vector<double> expected;
    for (const std::string& text : texts) {
        expected.push_back(sentiment::Analyser::shared().polarity(text));
    }
    for (std::size_t t = 0; t < kThreads; ++t) {
        EXPECT_EQ(results[t], expected) << "thread " << t;
    }
}

}  // namespace
