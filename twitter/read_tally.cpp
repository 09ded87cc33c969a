// SPDX-License-Identifier: Apache-2.0
#include "twitter/read_tally.h"

#include <bit>
#include <charconv>
#include <utility>

#include "textio/grouped.h"
#include "twitter/answers/decimal_id.h"

namespace twitter {

namespace {

std::string counted(std::uint64_t n, const char* one, const char* many) {
    return textio::grouped(n) + " " + (n == 1 ? one : many);
}

}  // namespace

bool ReadTally::IdTable::insert(std::uint64_t id) {
    if (id == 0)
        return !std::exchange(zero_, true);
    if ((size_ + 1) * 4 > slots_.size() * 3)
        grow();
    const std::size_t mask = slots_.size() - 1;
    // Fibonacci hashing: ids that differ only in their low bits (a snowflake's sequence) spread.
    for (std::size_t i = (id * 0x9E3779B97F4A7C15ULL) >> shift_;; i = (i + 1) & mask) {
        if (slots_[i] == id)
            return false;
        if (slots_[i] == 0) {
            slots_[i] = id;
            ++size_;
            return true;
        }
    }
}

void ReadTally::IdTable::place(std::uint64_t id) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = (id * 0x9E3779B97F4A7C15ULL) >> shift_;
    while (slots_[i] != 0)
        i = (i + 1) & mask;
    slots_[i] = id;
}

void ReadTally::IdTable::grow() {
    std::vector<std::uint64_t> old(slots_.empty() ? 16 : slots_.size() * 2, 0);
    old.swap(slots_);
    shift_ = 64 - std::countr_zero(slots_.size());
    for (const std::uint64_t id : old) {
        if (id != 0)
            place(id);
    }
}

bool ReadTally::Ids::insert(std::string_view id) {
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
    if (error == std::errc() && end == id.data() + id.size() && isDecimalId(id))
        return numbers.insert(number);
    return others.emplace(id).second;
}

std::string readWords(const ReadCounts& counts) {
    return counted(counts.posts, "post", "posts") + " and " +
           counted(counts.users, "account", "accounts");
}

void ReadTally::post(std::string_view id, std::string_view authorId) {
    std::lock_guard lock(mutex_);
    if (postIds_.insert(id))
        posts_.fetch_add(1, std::memory_order_relaxed);
    if (!authorId.empty() && userIds_.insert(authorId))
        users_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace twitter
