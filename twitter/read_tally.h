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
#include <vector>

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
    // The 64-bit ids seen, in one flat table (open addressing, linear probing, at most 3/4 full):
    // a run may read a project's whole cap (2 million posts a cycle on pay-per-use) and as many
    // authors, and std::unordered_set spends some 40 bytes on each id where this spends 11 to 21.
    class IdTable {
      public:
        bool insert(std::uint64_t id);  // true when it is new

      private:
        void grow();
        void place(std::uint64_t id);

        std::vector<std::uint64_t> slots_;  // 0: empty
        int shift_ = 64;                    // 64 - log2(slots)
        std::size_t size_ = 0;
        bool zero_ = false;  // the id 0, which marks an empty slot
    };

    // Ids as numbers where they are decimal and fit, as the service's do; any other as text.
    struct Ids {
        IdTable numbers;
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
