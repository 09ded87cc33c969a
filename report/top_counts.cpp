// SPDX-License-Identifier: Apache-2.0
#include "report/top_counts.h"

#include <algorithm>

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
    heap_.reserve(capacity_);
    where_.reserve(capacity_);
}

void TopCounts::swapInHeap(std::size_t a, std::size_t b) {
    std::swap(heap_[a], heap_[b]);
    slots_[heap_[a]].heapIndex = a;
    slots_[heap_[b]].heapIndex = b;
}

void TopCounts::siftUp(std::size_t at) {
    while (at > 0) {
        const std::size_t parent = (at - 1) / 2;
        if (slots_[heap_[parent]].count <= slots_[heap_[at]].count) {
            return;
        }
        swapInHeap(at, parent);
        at = parent;
    }
}

void TopCounts::siftDown(std::size_t at) {
    for (;;) {
        const std::size_t left = 2 * at + 1;
        if (left >= heap_.size()) {
            return;
        }
        std::size_t least = left;
        if (left + 1 < heap_.size() && slots_[heap_[left + 1]].count < slots_[heap_[left]].count) {
            least = left + 1;
        }
        if (slots_[heap_[least]].count >= slots_[heap_[at]].count) {
            return;
        }
        swapInHeap(at, least);
        at = least;
    }
}

void TopCounts::add(std::string_view name) {
    name = bounded(name);
    if (const auto found = where_.find(name); found != where_.end()) {
        Slot& slot = slots_[found->second];
        ++slot.count;
        siftDown(slot.heapIndex);  // a higher count moves away from the least
        return;
    }
    if (slots_.size() < capacity_) {
        const std::size_t number = slots_.size();
        slots_.push_back({std::string(name), 1, 0, heap_.size()});
        heap_.push_back(number);
        where_.emplace(slots_[number].name, number);
        siftUp(heap_.size() - 1);
        return;
    }
    // The name with the least count makes way.
    const std::size_t number = heap_.front();
    Slot& slot = slots_[number];
    where_.erase(slot.name);
    slot.name.assign(name);
    slot.overstated = slot.count;
    ++slot.count;
    where_.emplace(slot.name, number);
    siftDown(0);
}

std::vector<TopEntry> TopCounts::top(std::size_t n) const {
    std::vector<const Slot*> order;
    order.reserve(slots_.size());
    for (const Slot& slot : slots_) {
        order.push_back(&slot);
    }
    const auto before = [](const Slot* a, const Slot* b) {
        return a->count != b->count ? a->count > b->count : a->name < b->name;
    };
    const std::size_t kept = std::min(n, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end(),
                      before);
    std::vector<TopEntry> out;
    out.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        out.push_back({order[i]->name, order[i]->count, order[i]->overstated});
    }
    return out;
}

}  // namespace report
