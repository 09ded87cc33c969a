// SPDX-License-Identifier: Apache-2.0
#pragma once

// The names seen most often in a stream of them, in memory bounded however many distinct names
// the stream holds: the Space-Saving summary (Metwally, Agrawal and El Abbadi, "Efficient
// computation of frequent and top-k elements in data streams", 2005). It keeps `capacity`
// names with a count each. A name not kept takes the place of the one with the lowest count and
// starts from that count plus one, which it may overstate by the count it took over. So every
// name seen more than total / capacity times is kept, no count is too low, and each is too high
// by at most its `overstated`; while no more than `capacity` distinct names have come, every
// count is exact.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace report {

// Names are kept to this many bytes (cut on a character boundary): screen names have at most 15
// characters and hashtags about 100, so only names no post could have are merged.
inline constexpr std::size_t kLongestName = 160;

struct TopEntry {
    std::string name;
    std::uint64_t count = 0;
    std::uint64_t overstated = 0;  // the count is at most this much too high (0: exact)
};

class TopCounts {
  public:
    explicit TopCounts(std::size_t capacity = 10'000);

    void add(std::string_view name);

    // The `n` names with the highest counts, highest first (ties by name).
    std::vector<TopEntry> top(std::size_t n) const;

  private:
    struct Slot {
        std::string name;
        std::uint64_t count = 0;
        std::uint64_t overstated = 0;
        std::size_t heapIndex = 0;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };

    void siftUp(std::size_t at);
    void siftDown(std::size_t at);
    void swapInHeap(std::size_t a, std::size_t b);

    std::size_t capacity_;
    std::vector<Slot> slots_;        // reserved whole, so the names' views stay valid
    std::vector<std::size_t> heap_;  // slot numbers, a min-heap by count
    std::unordered_map<std::string_view, std::size_t, Hash, std::equal_to<>> where_;
};

}  // namespace report
