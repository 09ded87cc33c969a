// SPDX-License-Identifier: Apache-2.0
#include "report/top_counts.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace report {
namespace {

// `name` cut to kLongestName bytes, on the start of a character.
std::string_view bounded(std::string_view name) {
    if (name.size() <= kLongestName) {
        return name;
    }
    std::size_t cut = kLongestName;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return name.substr(0, cut);
}

}  // namespace

TopCounts::TopCounts(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {
    slots_.reserve(capacity_);
    groups_.reserve(capacity_ + 1);
    index_.resize(std::bit_ceil(2 * capacity_));
    mask_ = index_.size() - 1;
}

std::size_t TopCounts::place(std::string_view name, std::size_t hash) const {
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
        const Place& p = index_[at];
        if (p.slot == kNone || (p.hash == hash && slots_[p.slot].name == name)) {
            return at;
        }
    }
}

void TopCounts::forget(std::size_t at) {
    // Linear probing's deletion: the names after it in its run that may not stay move back.
    index_[at].slot = kNone;
    for (std::size_t next = (at + 1) & mask_; index_[next].slot != kNone;
         next = (next + 1) & mask_) {
        const std::size_t home = index_[next].hash & mask_;
        // Whether `home` lies cyclically in (at, next]: then the name may stay where it is.
        const bool stays = at <= next ? (home > at && home <= next) : (home > at || home <= next);
        if (!stays) {
            index_[at] = index_[next];
            index_[next].slot = kNone;
            at = next;
        }
    }
}

std::uint32_t TopCounts::newGroup(std::uint64_t count, std::uint32_t after) {
    std::uint32_t g = 0;
    if (!freeGroups_.empty()) {
        g = freeGroups_.back();
        freeGroups_.pop_back();
        groups_[g] = Group{};
    } else {
        g = static_cast<std::uint32_t>(groups_.size());
        groups_.emplace_back();
    }
    Group& group = groups_[g];
    group.count = count;
    group.lower = after;
    group.higher = after == kNone ? least_ : groups_[after].higher;
    if (group.higher != kNone) {
        groups_[group.higher].lower = g;
    }
    if (after == kNone) {
        least_ = g;
    } else {
        groups_[after].higher = g;
    }
    return g;
}

void TopCounts::unlink(std::uint32_t slot) {
    Slot& s = slots_[slot];
    if (s.group == kNone) {
        return;
    }
    Group& group = groups_[s.group];
    if (s.previous != kNone) {
        slots_[s.previous].next = s.next;
    } else {
        group.first = s.next;
    }
    if (s.next != kNone) {
        slots_[s.next].previous = s.previous;
    }
    if (group.first == kNone) {
        // Left empty: the group goes.
        if (group.lower != kNone) {
            groups_[group.lower].higher = group.higher;
        } else {
            least_ = group.higher;
        }
        if (group.higher != kNone) {
            groups_[group.higher].lower = group.lower;
        }
        freeGroups_.push_back(s.group);
    }
    s.group = s.previous = s.next = kNone;
}

void TopCounts::moveTo(std::uint32_t slot, std::uint64_t count, std::uint32_t after) {
    const std::uint32_t next = after == kNone ? least_ : groups_[after].higher;
    const std::uint32_t g =
        next != kNone && groups_[next].count == count ? next : newGroup(count, after);
    Slot& s = slots_[slot];
    s.group = g;
    s.previous = kNone;
    s.next = groups_[g].first;
    if (s.next != kNone) {
        slots_[s.next].previous = slot;
    }
    groups_[g].first = slot;
}

void TopCounts::add(std::string_view name) {
    name = bounded(name);
    const std::size_t hash = std::hash<std::string_view>{}(name);
    std::size_t at = place(name, hash);
    std::uint32_t slot = 0;
    std::uint64_t count = 0;
    if (index_[at].slot != kNone) {
        slot = index_[at].slot;
        count = groups_[slots_[slot].group].count;
    } else if (slots_.size() < capacity_) {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({std::string(name), 0, kNone, kNone, kNone});
        index_[at] = {hash, slot};
        moveTo(slot, 1, kNone);
        return;
    } else {
        // A name of the least count makes way; the new one starts from that count.
        slot = groups_[least_].first;
        count = groups_[least_].count;
        const std::string& old = slots_[slot].name;
        forget(place(old, std::hash<std::string_view>{}(old)));
        slots_[slot].name.assign(name);
        slots_[slot].overstated = count;
        index_[place(name, hash)] = {hash, slot};
    }
    // One up: into the group right above, which stays where the slot's group was if that goes.
    const std::uint32_t group = slots_[slot].group;
    const bool alone = groups_[group].first == slot && slots_[slot].next == kNone;
    const std::uint32_t below = alone ? groups_[group].lower : group;
    unlink(slot);
    moveTo(slot, count + 1, below);
}

std::vector<TopEntry> TopCounts::top(std::size_t n) const {
    std::vector<TopEntry> out;
    // From the highest count down; within a count, by name.
    std::uint32_t g = least_;
    while (g != kNone && groups_[g].higher != kNone) {
        g = groups_[g].higher;
    }
    for (; g != kNone && out.size() < n; g = groups_[g].lower) {
        std::vector<const Slot*> named;
        for (std::uint32_t s = groups_[g].first; s != kNone; s = slots_[s].next) {
            named.push_back(&slots_[s]);
        }
        const std::size_t kept = std::min(n - out.size(), named.size());
        std::partial_sort(named.begin(), named.begin() + static_cast<std::ptrdiff_t>(kept),
                          named.end(),
                          [](const Slot* a, const Slot* b) { return a->name < b->name; });
        for (std::size_t i = 0; i < kept; ++i) {
            out.push_back({named[i]->name, groups_[g].count, named[i]->overstated});
        }
    }
    return out;
}

}  // namespace report
