// SPDX-License-Identifier: Apache-2.0
#include "twitter/connection/message_framer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace twitter {
namespace {

// Collects what a framer hands on.
struct Framed {
    std::vector<std::string> messages;
    MessageFramer framer{[this](std::string_view m) {
        messages.emplace_back(m);
        return true;
    }};
};

// Messages with the awkward bytes: a bare LF and a bare CR inside a message, a keep-alive, a
// blank line of spaces, and a message left unfinished at the end.
const std::string wire =
    "{\"id\":1,\"text\":\"first\"}\r\n"
    "\r\n"
    "{\"id\":2,\"text\":\"bare\nLF\"}\r\n"
    "   \r\n"
    "{\"id\":3,\"text\":\"bare\rCR\"}\r\n"
    "\r\n"
    "\r\n"
    "{\"limit\":{\"track\":7}}\r\n"
    "{\"id\":4,\"text\":\"cut off";
const std::vector<std::string> complete = {
    "{\"id\":1,\"text\":\"first\"}",
    "{\"id\":2,\"text\":\"bare\nLF\"}",
    "{\"id\":3,\"text\":\"bare\rCR\"}",
    "{\"limit\":{\"track\":7}}",
};

TEST(MessageFramer, EveryTwoWaySplit) {
    for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
        Framed f;
        f.framer.feed(std::string_view(wire).substr(0, cut));
        f.framer.feed(std::string_view(wire).substr(cut));
        EXPECT_EQ(f.messages, complete) << "cut at " << cut;
        EXPECT_EQ(f.framer.pendingBytes(), std::string("{\"id\":4,\"text\":\"cut off").size());
    }
}

TEST(MessageFramer, EveryThreeWaySplit) {
    const std::string_view w(wire);
    for (std::size_t a = 0; a <= w.size(); ++a) {
        for (std::size_t b = a; b <= w.size(); ++b) {
            Framed f;
            f.framer.feed(w.substr(0, a));
            f.framer.feed(w.substr(a, b - a));
            f.framer.feed(w.substr(b));
            ASSERT_EQ(f.messages, complete) << "cuts at " << a << " and " << b;
        }
    }
}

TEST(MessageFramer, OneByteAtATime) {
    Framed f;
    for (char c : wire)
        f.framer.feed(std::string_view(&c, 1));
    EXPECT_EQ(f.messages, complete);
}

TEST(MessageFramer, TwoMegabyteMessageInReadsOfAnySize) {
    const std::string big = "{\"text\":\"" + std::string(2 * 1024 * 1024, 'x') + "\"}";
    const std::string bytes = "{\"id\":0}\r\n" + big + "\r\n\r\n{\"id\":5}\r\n";
    // Read sizes around libcurl's buffers, and cuts that fall between the big message's CR and LF.
    const std::size_t crAt = bytes.find("\"}\r\n\r\n") + 2;
    for (std::size_t first :
         {std::size_t{1}, std::size_t{7}, std::size_t{16384}, crAt, crAt + 1, bytes.size()}) {
        for (std::size_t step : {std::size_t{1}, std::size_t{4096}, std::size_t{16385},
                                 std::size_t{512 * 1024}, bytes.size()}) {
            Framed f;
            f.framer.feed(std::string_view(bytes).substr(0, first));
            for (std::size_t at = first; at < bytes.size(); at += step)
                f.framer.feed(std::string_view(bytes).substr(at, step));
            ASSERT_EQ(f.messages.size(), 3u) << first << "/" << step;
            EXPECT_EQ(f.messages[0], "{\"id\":0}");
            EXPECT_TRUE(f.messages[1] == big) << first << "/" << step;
            EXPECT_EQ(f.messages[2], "{\"id\":5}");
            EXPECT_EQ(f.framer.pendingBytes(), 0u);
        }
    }
}

TEST(MessageFramer, ResetDropsTheUnfinishedMessage) {
    Framed f;
    f.framer.feed("{\"id\":1}\r\n{\"id\":2,\"te");
    f.framer.reset();
    f.framer.feed("{\"id\":3}\r\n");
    EXPECT_EQ(f.messages, (std::vector<std::string>{"{\"id\":1}", "{\"id\":3}"}));
}

TEST(MessageFramer, ResetBetweenCrAndLfDoesNotJoinConnections) {
    Framed f;
    f.framer.feed("{\"id\":2}\r");
    f.framer.reset();
    f.framer.feed("\n{\"id\":3}\r\n");
    // The stray LF starts a message of the new connection; nothing of the old one survives.
    EXPECT_EQ(f.messages, (std::vector<std::string>{"\n{\"id\":3}"}));
}

TEST(MessageFramer, HandlerCanStopTheRestOfARead) {
    std::vector<std::string> seen;
    MessageFramer framer([&](std::string_view m) {
        seen.emplace_back(m);
        return seen.size() < 2;
    });
    EXPECT_FALSE(framer.feed("{\"id\":1}\r\n{\"id\":2}\r\n{\"id\":3}\r\n"));
    EXPECT_EQ(seen, (std::vector<std::string>{"{\"id\":1}", "{\"id\":2}"}));
}

}  // namespace
}  // namespace twitter
