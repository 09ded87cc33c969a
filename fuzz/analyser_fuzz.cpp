// SPDX-License-Identifier: Apache-2.0
// The sentiment analyser on arbitrary bytes: a finite polarity in [-1, 1], the same for the same
// text wherever its bytes lie, after any other text, and on another thread; malformed UTF-8 reads
// as U+FFFD, one for each maximal subpart.

#include <cmath>
#include <future>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "reference_utf8.h"
#include "sentiment/analyser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    const sentiment::Analyser& analyser = sentiment::Analyser::shared();
    const double polarity = analyser.polarity(text);
    fuzz::require(std::isfinite(polarity) && polarity >= -1.0 && polarity <= 1.0,
                  "the polarity is a number in [-1, 1]");

    // The same bytes one place further on, in a buffer of exactly their size: the analyser reads
    // eight bytes at a time and must neither read past the text nor depend on its alignment.
    const auto moved = std::make_unique<char[]>(size + 1);
    std::copy(text.begin(), text.end(), moved.get() + 1);
    fuzz::require(analyser.polarity(std::string_view(moved.get() + 1, size)) == polarity,
                  "the polarity does not depend on where the text lies");

    // Its per-thread buffers, grown by a longer text in between, must not leak into the score.
    const std::string longer =
        std::string(text) + " but this is a GREAT day :) " + std::string(text);
    static_cast<void>(analyser.polarity(longer));
    fuzz::require(analyser.polarity(text) == polarity, "the polarity is the same a second time");

    const std::string replaced = fuzz::referenceReplaced(text);
    if (replaced != text) {
        fuzz::require(analyser.polarity(replaced) == polarity,
                      "malformed UTF-8 scores as the U+FFFD it stands for");
    }

    if (fuzz::hashOf(text) % 16 == 0) {
        const double elsewhere =
            std::async(std::launch::async, [&] { return analyser.polarity(text); }).get();
        fuzz::require(elsewhere == polarity, "the polarity is the same on another thread");
    }
    return 0;
}
