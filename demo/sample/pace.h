// SPDX-License-Identifier: Apache-2.0
#pragma once

// How the sample service's stream plays: how fast posts come, when it pauses, and how often the
// connection meets one of the service's real events (a drop, a refusal to wait out).

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace sample {

struct Pace {
    using ms = std::chrono::milliseconds;

    // Between two posts: a time drawn from this range.
    ms shortestGap{120};
    ms longestGap{650};
    // After some posts in this range (0: never), a quiet time in the next.
    std::size_t fewestBeforePause = 6;
    std::size_t mostBeforePause = 20;
    ms shortestPause{1500};
    ms longestPause{5000};
    // A keep-alive (CR LF) after this long without a message, as the service sends one "at
    // least every 20 seconds".
    ms keepAliveEvery{20000};
    // A connection meets the next event of the service's after this many posts (0: never).
    std::size_t postsBetweenEvents = 60;
    // The stream's posts in all, across connections, before it only keeps the connection alive
    // (0: no end).
    std::size_t streamPosts = 0;
    // The posts' words and the timelines; the same seed writes the same posts.
    std::uint32_t seed = 27;

    // A person's pace: a few posts a second with pauses, an event every forty seconds or so.
    static Pace human(std::uint32_t seed) {
        Pace p;
        p.seed = seed;
        return p;
    }

    // As fast as the client reads, no pauses and no events: `posts` in all (0: no end).
    static Pace quick(std::size_t posts, std::uint32_t seed = 27) {
        Pace p;
        p.shortestGap = p.longestGap = ms{0};
        p.fewestBeforePause = p.mostBeforePause = 0;
        p.keepAliveEvery = ms{100};
        p.postsBetweenEvents = 0;
        p.streamPosts = posts;
        p.seed = seed;
        return p;
    }
};

}  // namespace sample
