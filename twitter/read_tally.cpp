// SPDX-License-Identifier: Apache-2.0
#include "twitter/read_tally.h"

#include <charconv>

#include "textio/grouped.h"
#include "twitter/decimal_id.h"

namespace twitter {

bool ReadTally::Ids::insert(std::string_view id) {
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
    if (error == std::errc() && end == id.data() + id.size() && isDecimalId(id))
        return numbers.insert(number).second;
    return others.emplace(id).second;
}

namespace {

std::string counted(std::uint64_t n, const char* one, const char* many) {
    return textio::grouped(n) + " " + (n == 1 ? one : many);
}

}  // namespace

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
