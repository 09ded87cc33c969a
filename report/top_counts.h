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
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    // The Stream-Summary of the paper: the names of one count in a list of their own, the lists
    // in the order of their counts, so that a count goes up, and the least gives way, in constant
    // time whatever the counts are.
    struct Slot {
        std::string name;
        std::uint64_t overstated = 0;
        std::uint32_t group = kNone;
        std::uint32_t previous = kNone;  // in its group
        std::uint32_t next = kNone;
    };
    struct Group {
        std::uint64_t count = 0;
        std::uint32_t first = kNone;  // its slots
        std::uint32_t lower = kNone;  // the groups of the next lower and higher counts
        std::uint32_t higher = kNone;
    };
    // Moves `slot` into the group of `count`, which comes right after `after` (kNone: first) if
    // it is not there yet; the slot's old group goes when it is left empty.
    void moveTo(std::uint32_t slot, std::uint64_t count, std::uint32_t after);
    // The place in the index of `name` with hash `hash`, or the empty place where it would go.
    std::size_t place(std::string_view name, std::size_t hash) const;
    void forget(std::size_t at);
    void unlink(std::uint32_t slot);
    std::uint32_t newGroup(std::uint64_t count, std::uint32_t after);

    std::size_t capacity_;
    std::vector<Slot> slots_;  // reserved whole, so the names' views stay valid
    std::vector<Group> groups_;
    std::vector<std::uint32_t> freeGroups_;
    std::uint32_t least_ = kNone;  // the group of the lowest count
    // Where each kept name's slot is: open addressing with linear probing, each place holding
    // the name's hash, so that a name is hashed once an add and compared only on a hash that
    // matches; at most half full.
    struct Place {
        std::size_t hash = 0;
        std::uint32_t slot = kNone;
    };
    std::vector<Place> index_;
    std::size_t mask_ = 0;
};

}  // namespace report
