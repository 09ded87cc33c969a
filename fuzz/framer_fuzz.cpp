// SPDX-License-Identifier: Apache-2.0
// The stream's message framer, fed the input in many read splits, against a plain split of the
// whole input at every CR LF with the blank keep-alive lines left out.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "twitter/connection/message_framer.h"

namespace {

struct Expected {
    std::vector<std::string> messages;
    std::size_t unfinished = 0;  // bytes after the last CR LF
};

Expected plainSplit(std::string_view text) {
    Expected e;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string_view::npos;
         end = text.find("\r\n", start)) {
        const std::string_view line = text.substr(start, end - start);
        if (line.find_first_not_of(" \t") != std::string_view::npos) {
            e.messages.emplace_back(line);
        }
        start = end + 2;
    }
    e.unfinished = text.size() - start;
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    const Expected expected = plainSplit(text);
    // The handler stops the framing at this message (1-based; 0: never).
    const std::size_t stopAt = fuzz::hashOf(text) % (expected.messages.size() + 2);

    for (const auto& pieces : fuzz::readSplits(text)) {
        for (const bool stopping : {false, true}) {
            std::vector<std::string> got;
            bool mayStop = stopping;
            twitter::MessageFramer framer([&](std::string_view message) {
                got.emplace_back(message);
                return !(mayStop && got.size() == stopAt);
            });
            bool stopped = false;
            for (const std::string_view piece : pieces) {
                if (!framer.feed(piece)) {
                    stopped = true;
                    break;
                }
            }
            if (stopping && stopAt >= 1 && stopAt <= expected.messages.size()) {
                fuzz::require(stopped, "a handler that answers false stops the framing");
                fuzz::require(got.size() == stopAt &&
                                  std::equal(got.begin(), got.end(), expected.messages.begin()),
                              "the messages up to the stop are those of the plain split");
                fuzz::require(framer.pendingBytes() == 0, "a stopped framer holds nothing");
                continue;
            }
            fuzz::require(!stopped, "the framing goes on while the handler answers true");
            fuzz::require(got == expected.messages,
                          "the framer's messages are the plain CR LF split, keep-alives left out");
            fuzz::require(framer.pendingBytes() == expected.unfinished,
                          "the framer holds just the bytes after the last CR LF");
            // A new connection after reset starts clean: nothing of the old message leaks in.
            framer.reset();
            got.clear();
            mayStop = false;
            fuzz::require(framer.feed("{}\r\n") && got == std::vector<std::string>{"{}"},
                          "after reset the next message comes alone");
        }
    }
    return 0;
}
