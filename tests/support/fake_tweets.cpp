// SPDX-License-Identifier: Apache-2.0
#include "tests/support/fake_tweets.h"

#include <stdexcept>

namespace fake {
namespace {

std::string boolText(bool b) {
    return b ? "true" : "false";
}

// The literal for `text` with `rawSuffix` inside its quotes.
std::string literalWithSuffix(std::string_view text, std::string_view rawSuffix) {
    std::string literal = jsonString(text);
    literal.insert(literal.size() - 1, rawSuffix);
    return literal;
}

// The description's string literal, with the raw suffix inside its quotes.
std::string descriptionJson(const FakeUser& u) {
    return literalWithSuffix(u.description, u.rawDescriptionSuffix);
}

// The user object embedded in statuses.
std::string embeddedUser(const FakeUser& u) {
    return "{\"id\":" + u.id + ",\"id_str\":\"" + u.id + "\",\"name\":" + jsonString(u.name) +
           ",\"screen_name\":" + jsonString(u.screenName) +
           ",\"location\":" + jsonString(u.location) +
           ",\"url\":null,\"description\":" + descriptionJson(u) +
           ",\"translator_type\":\"none\",\"protected\":" + boolText(u.isProtected) +
           ",\"verified\":false,\"followers_count\":" + std::to_string(u.followersCount) +
           ",\"friends_count\":" + std::to_string(u.friendsCount) +
           ",\"listed_count\":3,\"favourites_count\":41,\"statuses_count\":" +
           std::to_string(u.statusesCount) +
           ",\"created_at\":\"Tue Mar 04 10:01:02 +0000 2014\",\"utc_offset\":null,"
           "\"time_zone\":null,\"geo_enabled\":false,\"lang\":null,"
           "\"contributors_enabled\":false,\"is_translator\":false,"
           "\"profile_background_color\":\"F5F8FA\",\"profile_background_image_url\":\"\","
           "\"profile_background_image_url_https\":\"\",\"profile_background_tile\":false,"
           "\"profile_link_color\":\"1DA1F2\",\"profile_sidebar_border_color\":\"C0DEED\","
           "\"profile_sidebar_fill_color\":\"DDEEF6\",\"profile_text_color\":\"333333\","
           "\"profile_use_background_image\":true,\"profile_image_url\":"
           "\"http:\\/\\/pbs.twimg.com\\/profile_images\\/1\\/a_normal.jpg\","
           "\"profile_image_url_https\":"
           "\"https:\\/\\/pbs.twimg.com\\/profile_images\\/1\\/a_normal.jpg\","
           "\"default_profile\":true,\"default_profile_image\":false,\"following\":null,"
           "\"follow_request_sent\":null,\"notifications\":null}";
}

}  // namespace

std::string tweetJson(const Tweet& t) {
    return "{\"created_at\":" + jsonString(t.createdAt) + ",\"id\":" + t.id + ",\"id_str\":\"" +
           t.id + "\",\"text\":" + literalWithSuffix(t.text, t.rawTextSuffix) +
           ",\"source\":\"\\u003ca href=\\\"http:\\/\\/twitter.com\\/download\\/android\\\" "
           "rel=\\\"nofollow\\\"\\u003eTwitter for Android\\u003c\\/a\\u003e\","
           "\"truncated\":false,\"in_reply_to_status_id\":null,"
           "\"in_reply_to_status_id_str\":null,\"in_reply_to_user_id\":null,"
           "\"in_reply_to_user_id_str\":null,\"in_reply_to_screen_name\":null,\"user\":" +
           embeddedUser(t.user) +
           ",\"geo\":null,\"coordinates\":null,\"place\":null,\"contributors\":null,"
           "\"is_quote_status\":false,\"quote_count\":0,\"reply_count\":0,"
           "\"retweet_count\":0,\"favorite_count\":0,\"entities\":{\"hashtags\":[],"
           "\"urls\":[],\"user_mentions\":[],\"symbols\":[]},\"favorited\":false,"
           "\"retweeted\":false,\"filter_level\":\"low\",\"lang\":\"en\","
           "\"timestamp_ms\":\"1539202764000\"}";
}

std::string userJson(const FakeUser& u) {
    return "{\"id\":" + u.id + ",\"id_str\":\"" + u.id + "\",\"name\":" + jsonString(u.name) +
           ",\"screen_name\":" + jsonString(u.screenName) +
           ",\"location\":" + jsonString(u.location) +
           ",\"profile_location\":null,\"description\":" + descriptionJson(u) +
           ",\"url\":null,\"entities\":{\"description\":{\"urls\":[]}},\"protected\":" +
           boolText(u.isProtected) + ",\"followers_count\":" + std::to_string(u.followersCount) +
           ",\"friends_count\":" + std::to_string(u.friendsCount) +
           ",\"listed_count\":3,\"created_at\":\"Tue Mar 04 10:01:02 +0000 2014\","
           "\"favourites_count\":41,\"utc_offset\":null,\"time_zone\":null,"
           "\"geo_enabled\":false,\"verified\":false,\"statuses_count\":" +
           std::to_string(u.statusesCount) +
           ",\"lang\":null,\"contributors_enabled\":false,\"is_translator\":false,"
           "\"is_translation_enabled\":false,\"profile_background_color\":\"F5F8FA\","
           "\"default_profile\":true,\"default_profile_image\":false,\"following\":false,"
           "\"follow_request_sent\":false,\"notifications\":false,"
           "\"translator_type\":\"none\"}";
}

std::string limitNotice(std::int64_t track) {
    return "{\"limit\":{\"track\":" + std::to_string(track) +
           ",\"timestamp_ms\":\"1539202764123\"}}";
}

std::string deleteNotice(std::string_view statusId, std::string_view userId) {
    const std::string s(statusId);
    const std::string u(userId);
    return "{\"delete\":{\"status\":{\"id\":" + s + ",\"id_str\":\"" + s + "\",\"user_id\":" + u +
           ",\"user_id_str\":\"" + u + "\"},\"timestamp_ms\":\"1539202764456\"}}";
}

Tweet sampleTweet(std::size_t i) {
    static const char* const texts[] = {
        "Snow all morning and the #pelloran demo still ran. Great day!",
        "@marenholt \"ran\" is generous, it crashed twice and the wifi was awful",
        "RT @sigrid_n: The bus leaves at noon from the north gate",
        "caf\xC3\xA9 opens at 9 \xF0\x9F\x98\x85 see you there, bring the slides"};
    Tweet t;
    t.id = std::to_string(1340407582946050049ULL + i);
    t.text = texts[i % 4];
    t.user.screenName = i % 2 == 0 ? "marenholt" : "jorn_k";
    return t;
}

std::string tweetOfSize(std::size_t bytes, Tweet tweet) {
    const std::size_t base = tweetJson(tweet).size();
    if (base < bytes)
        tweet.user.description += std::string(bytes - base, 'x');
    return tweetJson(tweet);
}

std::vector<Tweet> makeTimeline(std::size_t n, const FakeUser& user, std::string_view newestId) {
    std::vector<Tweet> out;
    out.reserve(n);
    std::uint64_t id = std::stoull(std::string(newestId));
    for (std::size_t k = 0; k < n; ++k) {
        Tweet t;
        t.id = std::to_string(id);
        t.text = "Status " + std::to_string(k) + " of " + user.screenName;
        t.user = user;
        out.push_back(std::move(t));
        id -= 1 + (k % 3) * 1000;  // steps of 1 as well, so id - 1 must be exact
    }
    return out;
}

bool decimalLess(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

}  // namespace fake
