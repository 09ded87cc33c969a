// SPDX-License-Identifier: Apache-2.0
// The API v2 REST answers the program reads: the user lookup, a page of a user's posts, the
// project's usage, and the problems any may carry. Wherever a strict JSON parser accepts the
// body, what is read must be what the JSON says; whatever the bytes, problems read as UTF-8 text;
// and a body cut short is never taken for a user, a page or a usage, which would end an export
// early as if it were complete or show figures the service did not send.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reference_json.h"
#include "reference_utf8.h"
#include "twitter/answers/answer.h"
#include "twitter/answers/usage_answer.h"
#include "twitter/answers/v2_answers.h"
#include "twitter/api_error.h"
#include "twitter/project_usage.h"
#include "twitter/rest_client.h"

namespace {

using nlohmann::json;

// What a reader gave: its result, or that it refused the body as malformed.
template <typename T>
struct Reading {
    std::optional<T> value;
    bool malformed = false;
};

template <typename T, typename Read>
Reading<T> readingOf(Read read, std::string_view body, std::string_view endpoint) {
    Reading<T> r;
    try {
        r.value = read(body);
    } catch (const twitter::ApiError& e) {
        fuzz::require(e.kind() == twitter::ApiError::Kind::Parse &&
                          std::string_view(e.what()).find(endpoint) != std::string_view::npos,
                      "a malformed answer is a parse failure naming its endpoint");
        r.malformed = true;
    }
    return r;
}

// Each answer read as the client reads it: once, a page with its data raw.
std::optional<twitter::V2User> readUser(std::string_view body) {
    return twitter::readV2User(twitter::readAnswer(body));
}
std::optional<twitter::V2PostsPage> readPage(std::string_view body) {
    return twitter::readV2PostsPage(twitter::readAnswer(body, twitter::DataReading::Raw));
}
twitter::ProjectUsage readUsage(std::string_view body) {
    return twitter::readProjectUsage(twitter::readAnswer(body));
}

bool isString(const json& object, const char* key) {
    return object.is_object() && object.contains(key) && object[key].is_string();
}

// The problems a strict reading finds: the top level when it looks like one, then each object
// in "errors".
std::vector<const json*> referenceProblems(const json& body) {
    std::vector<const json*> out;
    if (!body.is_object())
        return out;
    if (body.contains("title") || body.contains("type") || body.contains("detail"))
        out.push_back(&body);
    if (body.contains("errors") && body["errors"].is_array()) {
        for (const json& e : body["errors"]) {
            if (e.is_object())
                out.push_back(&e);
        }
    }
    return out;
}

// is(name) for names without a slash: true exactly for the type's last path segment.
void checkIs(const twitter::Problem& p) {
    const std::size_t slash = p.type.rfind('/');
    std::vector<std::string> names = {"",
                                      "resource-not-found",
                                      "not-authorized-for-resource",
                                      "usage-capped",
                                      "invalid-request",
                                      "blank"};
    std::optional<std::string> segment;
    if (slash != std::string::npos) {
        segment = p.type.substr(slash + 1);
        names.push_back(*segment);
        names.push_back("x" + *segment);
        if (!segment->empty())
            names.push_back(segment->substr(1));
    }
    for (const std::string& name : names) {
        fuzz::require(p.is(name) == (segment && name == *segment),
                      "is(name) agrees with the type's last path segment");
    }
}

void checkProblems(std::string_view body, const json& strict) {
    const twitter::Answer answer = twitter::readAnswer(body);
    const std::vector<twitter::Problem>& problems = answer.problems;
    for (const twitter::Problem& p : problems) {
        fuzz::require(fuzz::referenceFirstInvalid(p.readable()) == std::string::npos,
                      "a problem reads as UTF-8 text");
        checkIs(p);
    }
    const bool data = answer.hasData();
    if (strict.is_discarded())
        return;
    fuzz::require(
        data == (strict.is_object() && strict.contains("data") && !strict["data"].is_null()),
        "hasData says whether the object has a data member that is not null");
    const std::vector<const json*> expected = referenceProblems(strict);
    fuzz::require(problems.size() == expected.size(),
                  "a problem for the top level when it is one and for each object in errors");
    for (std::size_t i = 0; i < problems.size(); ++i) {
        const json& e = *expected[i];
        fuzz::require(
            problems[i].title == (isString(e, "title") ? e["title"].get<std::string>() : ""),
            "a problem's title is its title member");
        fuzz::require(problems[i].type == (isString(e, "type") ? e["type"].get<std::string>() : ""),
                      "a problem's type is its type member");
    }
}

// The user the strict reading finds, or nothing when there is no data object; malformed when the
// data lacks a member or the count is not a 64-bit integer.
Reading<twitter::V2User> referenceUser(const json& body) {
    Reading<twitter::V2User> r;
    if (!body.is_object() || !body.contains("data") || !body["data"].is_object())
        return r;
    const json& data = body["data"];
    const json* count = nullptr;
    if (data.contains("public_metrics") && data["public_metrics"].is_object() &&
        data["public_metrics"].contains("followers_count"))
        count = &data["public_metrics"]["followers_count"];
    const bool fits = count != nullptr && count->is_number_integer() &&
                      (!count->is_number_unsigned() ||
                       count->get<std::uint64_t>() <=
                           static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    if (!isString(data, "username") || !isString(data, "id") || !fits) {
        r.malformed = true;
        return r;
    }
    r.value = twitter::V2User{data["username"].get<std::string>(), data["id"].get<std::string>(),
                              count->get<std::int64_t>()};
    return r;
}

void checkUser(std::string_view body, const json& strict) {
    const auto read = readingOf<twitter::V2User>(readUser, body, twitter::kUserByName);
    if (strict.is_discarded())
        return;
    const Reading<twitter::V2User> expected = referenceUser(strict);
    fuzz::require(read.malformed == expected.malformed &&
                      read.value.has_value() == expected.value.has_value(),
                  "a user is read exactly when the data holds one, refused when it is malformed");
    if (read.value) {
        fuzz::require(read.value->username == expected.value->username &&
                          read.value->id == expected.value->id &&
                          read.value->followersCount == expected.value->followersCount,
                      "the user's username, id and followers_count are the JSON's");
    }
}

bool referenceDecimalId(const std::string& id) {
    if (id.empty() || (id[0] == '0' && id.size() > 1))
        return false;
    return id.find_first_not_of("0123456789") == std::string::npos;
}

// a < b for decimal ids: the shorter is less, and of two as long the first in digit order.
bool referenceIdLess(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

void checkPage(std::string_view body, const json& strict) {
    const auto read = readingOf<twitter::V2PostsPage>(readPage, body, twitter::kUserTweets);
    if (strict.is_discarded() || !fuzz::namesPlainAndUnique(body))
        return;
    if (!strict.is_object()) {
        fuzz::require(read.malformed, "an answer that is not an object is malformed");
        return;
    }
    if (!strict.contains("data")) {
        if (!referenceProblems(strict).empty()) {
            fuzz::require(!read.malformed && !read.value,
                          "problems and no data: a failure the problems explain");
            return;
        }
    } else {
        const json& data = strict["data"];
        bool wellFormed = data.is_array();
        for (std::size_t i = 0; wellFormed && i < data.size(); ++i) {
            wellFormed = isString(data[i], "text") && isString(data[i], "id") &&
                         referenceDecimalId(data[i]["id"].get<std::string>());
        }
        if (!wellFormed) {
            fuzz::require(read.malformed, "data that is not an array of posts is malformed");
            return;
        }
    }
    fuzz::require(read.value.has_value(), "an answer with posts or none and no problems is a page");
    const twitter::V2PostsPage& page = *read.value;
    const json posts = strict.contains("data") ? strict["data"] : json::array();
    fuzz::require(page.posts.size() == posts.size(), "a post for each item of data, in order");
    std::string lowest;
    for (std::size_t i = 0; i < posts.size(); ++i) {
        const json shaped = fuzz::strictJson(page.posts[i]);
        fuzz::require(shaped.is_object() && shaped.size() == 2 && isString(shaped, "text"),
                      "each post is handed on as a JSON object of an id and a text");
        const std::string id = posts[i]["id"].get<std::string>();
        fuzz::require(shaped.contains("id") && shaped["id"] == id, "each post keeps its id");
        if (lowest.empty() || referenceIdLess(id, lowest))
            lowest = id;
        const std::string decoded = posts[i]["text"].get<std::string>();
        // An entity spelled with escapes ("&\u0061mp;") is read raw by the reshaping: no yardstick.
        if (decoded.find('&') != std::string::npos && body.find('\\') != std::string_view::npos)
            continue;
        fuzz::require(twitter::statusText(page.posts[i]) == fuzz::htmlEscaped(decoded),
                      "statusText of a post is the v2 text with v1.1's HTML escaping");
    }
    fuzz::require(page.lowestId == lowest, "the lowest id is the smallest id of the page");
    const json meta = strict.contains("meta") ? strict["meta"] : json();
    fuzz::require(page.nextToken ==
                      (isString(meta, "next_token") ? meta["next_token"].get<std::string>() : ""),
                  "the next token is meta.next_token");
}

// A count as the service writes one: a non-negative integer, or a string of decimal digits that
// fits 64 bits.
std::optional<std::uint64_t> referenceCount(const json& data, const char* key) {
    if (!data.contains(key))
        return std::nullopt;
    const json& v = data[key];
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>();
    if (v.is_number_integer())
        return v.get<std::int64_t>() >= 0
                   ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(v.get<std::int64_t>()))
                   : std::nullopt;
    if (!v.is_string())
        return std::nullopt;
    std::string text = v.get<std::string>();
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // Leading zeros add nothing; past twenty digits, or twenty above 2^64 - 1, it does not fit.
    text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
    const std::string most = std::to_string(std::numeric_limits<std::uint64_t>::max());
    if (text.size() > most.size() || (text.size() == most.size() && text > most))
        return std::nullopt;
    return std::stoull(text);
}

void checkUsage(std::string_view body, const json& strict) {
    const auto read = readingOf<twitter::ProjectUsage>(readUsage, body, twitter::kUsageEndpoint);
    if (strict.is_discarded() || !fuzz::namesPlainAndUnique(body))
        return;
    const bool hasData =
        strict.is_object() && strict.contains("data") && strict["data"].is_object();
    const json data = hasData ? strict["data"] : json::object();
    const std::optional<std::uint64_t> used = referenceCount(data, "project_usage");
    const std::optional<std::uint64_t> cap = referenceCount(data, "project_cap");
    if (!used && !cap) {
        fuzz::require(read.malformed, "a usage without either figure as a count is malformed");
        return;
    }
    fuzz::require(read.value.has_value(), "a usage with a figure is read");
    fuzz::require(read.value->used == used && read.value->cap == cap,
                  "project_usage and project_cap are the JSON's counts");
    const std::optional<std::uint64_t> day = referenceCount(data, "cap_reset_day");
    const std::optional<int> resetDay =
        day && *day <= 31 ? std::optional<int>(static_cast<int>(*day)) : std::nullopt;
    fuzz::require(read.value->resetDay == resetDay,
                  "cap_reset_day is the JSON's count of 0 to 31, or left out");
}

// The body cut before its last character: never a user, a page or a usage.
void checkCuts(std::string_view body) {
    const std::size_t last = body.find_last_not_of(" \t\r\n");
    if (last == std::string_view::npos || last == 0)
        return;
    fuzz::Random random(fuzz::hashOf(body));
    std::vector<std::size_t> cuts = {last};
    for (int k = 0; k < 8; ++k)
        cuts.push_back(1 + random.below(last));
    for (const std::size_t cut : cuts) {
        const std::string_view cutShort = body.substr(0, cut);
        const auto user = readingOf<twitter::V2User>(readUser, cutShort, twitter::kUserByName);
        fuzz::require(!user.value, "a lookup answer cut short gives no user");
        const auto page = readingOf<twitter::V2PostsPage>(readPage, cutShort, twitter::kUserTweets);
        fuzz::require(!page.value, "a page cut short is no page");
        const auto usage =
            readingOf<twitter::ProjectUsage>(readUsage, cutShort, twitter::kUsageEndpoint);
        fuzz::require(!usage.value, "a usage answer cut short gives no figures");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body = fuzz::asText(data, size);
    const json strict = fuzz::strictJson(body);
    checkProblems(body, strict);
    checkUser(body, strict);
    checkPage(body, strict);
    checkUsage(body, strict);
    if (!strict.is_discarded() && strict.is_object())
        checkCuts(body);
    return 0;
}
