// SPDX-License-Identifier: Apache-2.0
// The UTF-8 decoder (U+FFFD for each maximal subpart of a malformed sequence), the checker fed in
// pieces, and the trailing white space cut, against the standard's table of well-formed sequences.

#include <string>

#include "fuzz_support.h"
#include "reference_utf8.h"
#include "textio/utf8.h"
#include "textio/utf8_checker.h"

namespace {

// Starts at every byte, not at every character, so the middle of a character is tried too: in C3
// A9, offset 0 must give one character of length 2 and offset 1 a malformed byte.
void checkDecoder(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const textio::Utf8Char got = textio::decodeUtf8(text, at);
        const auto want = fuzz::referenceChar(text, at);
        if (want) {
            fuzz::require(got.wellFormed && got.length == want->length &&
                              got.codePoint == want->codePoint && !got.cutShort,
                          "decodeUtf8 reads a well-formed character as the table does");
        } else {
            fuzz::require(!got.wellFormed && got.codePoint == 0xFFFD,
                          "decodeUtf8 refuses what the table refuses, as U+FFFD");
            // In E2 82 41 the subpart at offset 0 is the two bytes E2 82; the 41 is left to be
            // read as a character of its own.
            fuzz::require(got.length == fuzz::referenceMaximalSubpart(text, at),
                          "one U+FFFD stands for the maximal subpart of a malformed sequence");
            // E2 82 at the end of the text is cut short, as a third byte could complete it; E2 82
            // 41 is malformed but not cut short.
            fuzz::require(got.cutShort == fuzz::referenceCutShort(text, at),
                          "decodeUtf8 says cut short exactly when more bytes could complete the "
                          "character");
        }
    }
}

void checkChecker(std::string_view text) {
    const std::size_t firstBad = fuzz::referenceFirstInvalid(text);
    fuzz::require(textio::firstInvalidUtf8(text) == firstBad,
                  "firstInvalidUtf8 finds the table's first bad byte");
    fuzz::require(textio::isValidUtf8(text) == (firstBad == std::string_view::npos),
                  "isValidUtf8 agrees with the table");
    // Each split gets a fresh checker, and all are held to the one answer computed from the whole
    // text.
    for (const auto& pieces : fuzz::readSplits(text)) {
        textio::Utf8Checker checker;
        // Bytes fed before the current piece; it turns firstBad, an offset in the whole text, into
        // a place in the piece.
        std::size_t offset = 0;
        bool failed = false;
        for (const std::string_view piece : pieces) {
            const bool ok = checker.feed(piece);
            // Feeding goes on after a failure, so that a well-formed later piece cannot clear it.
            if (failed) {
                fuzz::require(!ok, "a failed checker stays failed");
            } else if (!ok) {
                failed = true;
                fuzz::require(
                    firstBad != std::string_view::npos && firstBad < offset + piece.size(),
                    "the checker fails only at a bad character, within the piece");
                fuzz::require(checker.characterStart() == firstBad,
                              "the checker's failure starts where the table's does");
                // For "ab" then "c" and FF, firstBad is 3 and offset 2, so the place is 1. For E2
                // then 41, the bad character began in the earlier piece, and the place is 0.
                fuzz::require(checker.failedAt() == (firstBad > offset ? firstBad - offset : 0),
                              "failedAt is the bad character's place in the piece");
            }
            offset += piece.size();
        }
        fuzz::require(checker.complete() == (firstBad == std::string_view::npos),
                      "the checker is complete exactly for well-formed text, however it is cut");
        // Text that ends in E2 82 need not fail any feed, since more bytes could still come; the
        // checker is merely incomplete, and must still say where that character starts.
        if (!failed && firstBad != std::string_view::npos) {
            fuzz::require(checker.characterStart() == firstBad,
                          "an unfinished last character starts where the table's bad one does");
        }
    }
}

// Scans forward and remembers the last end worth keeping: for "a b " keep becomes 1, stays there
// over the space, and ends at 3. Text of nothing but white space leaves it 0.
void checkTrim(std::string_view text) {
    // The end of the last unit that is not white space; a byte that begins no character is a
    // unit of its own.
    std::size_t keep = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto c = fuzz::referenceChar(text, at);
        const std::size_t length = c ? c->length : 1;
        if (!c || !fuzz::referenceWhiteSpace(c->codePoint)) {
            keep = at + length;
        }
        at += length;
    }
    const std::string_view got = textio::trimTrailingWhiteSpace(text);
    // The result must be a view of the same bytes, starting where the text starts, even when
    // nothing is kept.
    fuzz::require(got.data() == text.data() && got.size() == keep,
                  "trimTrailingWhiteSpace cuts exactly the trailing white space");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    checkDecoder(text);
    checkChecker(text);
    checkTrim(text);
    return 0;
}
