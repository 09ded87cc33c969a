// SPDX-License-Identifier: Apache-2.0
#pragma once

// The answers of the v2 filtered stream's rules endpoint (/2/tweets/search/stream/rules): the
// listing, what an add created or refused, and what a delete deleted. `sent` is the time the
// service stamps on each, ISO 8601 ("2024-01-15T10:30:00.000Z").

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace answers {

struct V2Rule {
    std::string id;
    std::string value;
    std::string tag;
};

// GET: every rule; no "data" when there are none.
std::string rulesListing(const std::vector<V2Rule>& rules, std::string_view sent);

// POST {"add":[...]}: the rules created, and the problems of those that were not (each a problem
// object, "" for none) out of `asked`, `invalid` of them invalid.
std::string rulesAdded(const std::vector<V2Rule>& created, std::size_t asked, std::size_t invalid,
                       const std::vector<std::string>& problems, std::string_view sent);

// The problem of a rule the app has already (the existing rule's id and value).
std::string duplicateRule(const V2Rule& existing);

// A rule's length as the service counts it: in characters (of UTF-8).
std::size_t ruleCharacters(std::string_view value);

// The problem of a rule longer than the access level's `most` characters.
std::string ruleTooLong(std::string_view value, std::size_t most);

// POST {"delete":{"ids":[...]}}: how many went.
std::string rulesDeleted(std::size_t deleted, std::string_view sent);

}  // namespace answers
