// SPDX-License-Identifier: Apache-2.0
#pragma once

// What a run read over API v2, counted as the service charges it: each post it was sent, and each
// account (a post's author that came with it, a user looked up). The service charges each of
// these once per UTC day and project, so a run's counts are the most it can have cost, not the
// bill.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace twitter {

struct ReadCounts {
    std::uint64_t posts = 0;
    std::uint64_t users = 0;

    friend bool operator==(const ReadCounts&, const ReadCounts&) = default;
};

// "1,234 posts and 1 account", for a person.
std::string readWords(const ReadCounts& counts);

// Counts each post and each account once by its id. Any thread may count and read; the stream's
// connection counts each post it reads, so counting costs a lock and a hash set's insert.
class ReadTally {
  public:
    // A post of id `id`, and the id of the author it carried (empty: none).
    void post(std::string_view id, std::string_view authorId);

    ReadCounts counts() const {
        return {posts_.load(std::memory_order_relaxed), users_.load(std::memory_order_relaxed)};
    }

  private:
    // Ids as numbers where they are decimal and fit (as the service's do): less than half the
    // memory of strings, for a run that reads millions of posts.
    struct Ids {
        std::unordered_set<std::uint64_t> numbers;
        std::unordered_set<std::string> others;
        bool insert(std::string_view id);
    };

    std::mutex mutex_;  // guards the sets
    Ids postIds_;
    Ids userIds_;
    std::atomic<std::uint64_t> posts_{0};
    std::atomic<std::uint64_t> users_{0};
};

}  // namespace twitter
