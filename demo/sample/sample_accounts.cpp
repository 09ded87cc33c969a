// SPDX-License-Identifier: Apache-2.0
#include "demo/sample/sample_accounts.h"

#include <array>
#include <random>

#include "demo/answers/json_literal.h"
#include "demo/sample/post_writer.h"

namespace sample {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// What each account posts about, in account order.
const std::array<std::array<std::string_view, 4>, 3> kTopics = {{
    {"#sourdough", "the bakery", "the Saturday market", "the bread class"},
    {"#harbour", "the 7:15 ferry", "the island route", "the night boat"},
    {"#allotment", "the seed swap", "the tomatoes", "the garden shed"},
}};

}  // namespace

const std::vector<SampleAccount>& sampleAccounts() {
    static const std::vector<SampleAccount> accounts = {
        {{{"1601234567890123401", "thirty_posts", "Thirty Posts Bakery"}, 1284, 311, 30},
         30,
         false,
         "30 posts"},
        {{{"1601234567890123402", "full_timeline", "Harbour Ferries"}, 58211, 97, 3450},
         3450,
         false,
         "3,200 of its 3,450 posts, the service's cap"},
        {{{"1601234567890123403", "protected_one", "Allotment Diary"}, 93, 120, 412},
         412,
         true,
         "protected: found, but its posts are refused"},
    };
    return accounts;
}

const SampleAccount* accountNamed(std::string_view username) {
    for (const SampleAccount& a : sampleAccounts()) {
        if (sameIgnoringCase(a.account.who.username, username)) {
            return &a;
        }
    }
    return nullptr;
}

const SampleAccount* accountWithId(std::string_view id) {
    for (const SampleAccount& a : sampleAccounts()) {
        if (a.account.who.id == id) {
            return &a;
        }
    }
    return nullptr;
}

std::vector<TimelinePost> timelineOf(const SampleAccount& account, std::uint32_t seed,
                                     Clock::time_point now) {
    const auto index = static_cast<std::size_t>(&account - sampleAccounts().data());
    const auto& topics = kTopics[index % kTopics.size()];
    PostWriter writer(seed + static_cast<std::uint32_t>(index));
    std::mt19937 gaps(seed ^ 0x5eedU);
    std::uniform_int_distribution<int> minutes(120, 30 * 60);
    std::vector<TimelinePost> posts;
    posts.reserve(account.posts);
    Clock::time_point when = now - std::chrono::hours(1);
    for (std::size_t i = 0; i < account.posts; ++i) {
        const std::string text = writer.write(topics[i % topics.size()]).text;
        posts.push_back({std::to_string(postId(when, static_cast<std::uint32_t>(i))),
                         answers::htmlEscaped(text)});
        when -= std::chrono::minutes(minutes(gaps));
    }
    return posts;
}

}  // namespace sample
