// SPDX-License-Identifier: Apache-2.0
#include "demo/answers/v2_rules.h"

#include "demo/answers/json_literal.h"

// GCC 12 reports -Wrestrict for `"literal" + std::string&&` (its bug 105329); this file builds
// JSON that way throughout.
#pragma GCC diagnostic ignored "-Wrestrict"

namespace answers {
namespace {

std::string sentMember(std::string_view sent) {
    return "\"sent\":" + plainString(sent);
}

}  // namespace

std::string rulesListing(const std::vector<V2Rule>& rules, std::string_view sent) {
    if (rules.empty()) {
        return "{\"meta\":{" + sentMember(sent) + ",\"result_count\":0}}";
    }
    std::string data;
    for (const V2Rule& r : rules) {
        if (!data.empty()) {
            data += ',';
        }
        data += "{\"id\":\"" + r.id + "\",\"value\":" + plainString(r.value) +
                ",\"tag\":" + plainString(r.tag) + "}";
    }
    return "{\"data\":[" + data + "],\"meta\":{" + sentMember(sent) +
           ",\"result_count\":" + std::to_string(rules.size()) + "}}";
}

std::string rulesAdded(const std::vector<V2Rule>& created, std::size_t asked, std::size_t invalid,
                       const std::vector<std::string>& problems, std::string_view sent) {
    std::string answer = "{";
    if (!created.empty()) {
        std::string data;
        for (const V2Rule& r : created) {
            if (!data.empty()) {
                data += ',';
            }
            data += "{\"value\":" + plainString(r.value) + ",\"tag\":" + plainString(r.tag) +
                    ",\"id\":\"" + r.id + "\"}";
        }
        answer += "\"data\":[" + data + "],";
    }
    answer += "\"meta\":{" + sentMember(sent) +
              ",\"summary\":{\"created\":" + std::to_string(created.size()) +
              ",\"not_created\":" + std::to_string(asked - created.size()) +
              ",\"valid\":" + std::to_string(asked - invalid) +
              ",\"invalid\":" + std::to_string(invalid) + "}}";
    std::string errors;
    for (const std::string& p : problems) {
        if (!errors.empty()) {
            errors += ',';
        }
        errors += p;
    }
    if (!errors.empty()) {
        answer += ",\"errors\":[" + errors + "]";
    }
    return answer + "}";
}

std::string duplicateRule(const V2Rule& existing) {
    return "{\"value\":" + plainString(existing.value) + ",\"id\":\"" + existing.id +
           "\",\"title\":\"DuplicateRule\",\"type\":\"https://api.twitter.com/2/problems/"
           "duplicate-rules\"}";
}

std::size_t ruleCharacters(std::string_view value) {
    std::size_t characters = 0;
    for (const char c : value) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++characters;
        }
    }
    return characters;
}

std::string ruleTooLong(std::string_view value, std::size_t most) {
    return "{\"value\":" + plainString(value) + ",\"details\":[\"Rule length is " +
           std::to_string(ruleCharacters(value)) + " characters.\",\"Rules can be at most " +
           std::to_string(most) +
           " characters long.\"],\"title\":\"UnprocessableEntity\",\"type\":"
           "\"https://api.twitter.com/2/problems/invalid-rules\"}";
}

std::string rulesDeleted(std::size_t deleted, std::string_view sent) {
    return "{\"meta\":{" + sentMember(sent) +
           ",\"summary\":{\"deleted\":" + std::to_string(deleted) + ",\"not_deleted\":0}}}";
}

}  // namespace answers
