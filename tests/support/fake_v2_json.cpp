// SPDX-License-Identifier: Apache-2.0
#include "tests/support/fake_v2_json.h"

#include <cstdint>
#include <stdexcept>

// GCC 12 reports -Wrestrict for `"literal" + std::string&&` (its bug 105329); this file builds
// JSON that way throughout.
#pragma GCC diagnostic ignored "-Wrestrict"

namespace fake {
namespace {

std::string htmlUnescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("&amp;")) {
            out += '&';
            i += 4;
        } else if (rest.starts_with("&lt;")) {
            out += '<';
            i += 3;
        } else if (rest.starts_with("&gt;")) {
            out += '>';
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Four-byte UTF-8 sequences as upper-case surrogate pair escapes; everything else as it is.
std::string astralPairs(std::string_view literal) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        const auto b = static_cast<unsigned char>(literal[i]);
        if ((b & 0xF8) != 0xF0 || i + 3 >= literal.size()) {
            out += literal[i];
            continue;
        }
        const std::uint32_t cp = ((b & 0x07u) << 18) |
                                 ((static_cast<unsigned char>(literal[i + 1]) & 0x3Fu) << 12) |
                                 ((static_cast<unsigned char>(literal[i + 2]) & 0x3Fu) << 6) |
                                 (static_cast<unsigned char>(literal[i + 3]) & 0x3Fu);
        const std::uint32_t v = cp - 0x10000;
        for (const std::uint32_t unit : {0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF)}) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(unit >> shift) & 0xF];
        }
        i += 3;
    }
    return out;
}

// JSON string literal as v2 writes one: '/' unescaped, non-ASCII raw or as \uXXXX.
std::string v2Literal(std::string_view utf8, bool asciiEscaped) {
    if (asciiEscaped) {
        // The v1.1 escaping with '/' and '<' '>' back to plain characters.
        std::string v11 = jsonString(utf8);
        std::string out;
        for (std::size_t i = 0; i < v11.size(); ++i) {
            const std::string_view rest = std::string_view(v11).substr(i);
            if (rest.starts_with("\\/")) {
                out += '/';
                ++i;
            } else if (rest.starts_with("\\u003c")) {
                out += '<';
                i += 5;
            } else if (rest.starts_with("\\u003e")) {
                out += '>';
                i += 5;
            } else if (rest.starts_with("\\\\")) {
                out += "\\\\";
                ++i;
            } else {
                out += v11[i];
            }
        }
        return out;
    }
    std::string out = "\"";
    for (char c : utf8) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[(c >> 4) & 0xF];
                    out += kHex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// "Wed Oct 10 20:19:24 +0000 2018" as v2 writes it: "2018-10-10T20:19:24.000Z".
std::string isoTime(std::string_view v11) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (v11.size() != 30)
        throw std::invalid_argument("fake: not a v1.1 time");
    int month = 0;
    while (month < 12 && v11.substr(4, 3) != kMonths[month])
        ++month;
    char text[32];
    std::snprintf(text, sizeof text, "%s-%02d-%sT%s.000Z", std::string(v11.substr(26, 4)).c_str(),
                  month + 1, std::string(v11.substr(8, 2)).c_str(),
                  std::string(v11.substr(11, 8)).c_str());
    return text;
}

}  // namespace

std::string v2String(std::string_view v11Text, const V2TextStyle& style) {
    const std::string text = style.htmlEscaped ? std::string(v11Text) : htmlUnescaped(v11Text);
    if (style.astralEscaped)
        return astralPairs(v2Literal(text, false));
    return v2Literal(text, style.asciiEscaped);
}

std::string v2PostMessage(const Tweet& t, const std::vector<RuleRef>& rules,
                          const V2TextStyle& style) {
    std::string matching = "[";
    for (const RuleRef& r : rules) {
        if (matching.size() > 1)
            matching += ',';
        matching += "{\"id\":" + quoted(r.id) + ",\"tag\":" + v2Literal(r.tag, false) + "}";
    }
    matching += ']';
    // The rules first and the text last: v2 promises no order, and the v1.1 reshaping must not
    // depend on one.
    return "{\"matching_rules\":" + matching +
           ",\"includes\":{\"users\":[{\"username\":\"someone_else\",\"id\":\"1\",\"name\":\"x\"},"
           "{\"name\":" +
           v2Literal(t.user.name, style.asciiEscaped) + ",\"id\":" + quoted(t.user.id) +
           ",\"username\":" + v2Literal(t.user.screenName, style.asciiEscaped) +
           "}]},\"data\":{\"edit_history_tweet_ids\":[" + quoted(t.id) +
           "],\"author_id\":" + quoted(t.user.id) +
           ",\"created_at\":" + quoted(isoTime(t.createdAt)) + ",\"id\":" + quoted(t.id) +
           ",\"text\":" + v2String(t.text, style) + "}}";
}

std::string v2TimelinePost(const Tweet& t, const V2TextStyle& style) {
    return "{\"edit_history_tweet_ids\":[" + quoted(t.id) + "],\"id\":" + quoted(t.id) +
           ",\"text\":" + v2String(t.text, style) + "}";
}

std::string v2User(const FakeUser& u) {
    return "{\"data\":{\"id\":" + quoted(u.id) + ",\"name\":" + v2Literal(u.name, false) +
           ",\"public_metrics\":{\"followers_count\":" + std::to_string(u.followersCount) +
           ",\"following_count\":" + std::to_string(u.friendsCount) +
           ",\"tweet_count\":" + std::to_string(u.statusesCount) +
           ",\"listed_count\":3},\"username\":" + v2Literal(u.screenName, false) + "}}";
}

std::string v2Problem(std::string_view title, std::string_view detail, std::string_view typeName,
                      std::string_view extra) {
    std::string p =
        "{\"title\":" + v2Literal(title, false) + ",\"detail\":" + v2Literal(detail, false) +
        ",\"type\":\"https://api.twitter.com/2/problems/" + std::string(typeName) + "\"";
    if (!extra.empty())
        p += "," + std::string(extra);
    return p + "}";
}

std::string v2Errors(const std::string& problem) {
    return "{\"errors\":[" + problem + "]}";
}

std::string operationalDisconnect() {
    return "{\"errors\":[{\"title\":\"operational-disconnect\",\"disconnect_type\":"
           "\"UpstreamOperationalDisconnect\",\"detail\":\"This stream has been disconnected "
           "upstream for operational reasons.\",\"type\":\"https://api.x.com/2/problems/"
           "operational-disconnect\"}]}";
}

}  // namespace fake

namespace fake {

int spentUsageStatus(SpentUsage how) {
    return how == SpentUsage::MonthlyCap ? 429 : 402;
}

std::string spentUsageBody(SpentUsage how) {
    switch (how) {
        case SpentUsage::MonthlyCap:
            return "{\"account_id\":\"1122334455\",\"product_name\":\"standard-basic\","
                   "\"title\":\"UsageCapExceeded\",\"period\":\"Monthly\",\"scope\":"
                   "\"Product\",\"detail\":\"Usage cap exceeded: Monthly product cap\","
                   "\"type\":\"https://api.twitter.com/2/problems/usage-capped\"}";
        case SpentUsage::Credits:
            return v2Problem("CreditsDepleted",
                             "Your enrolled account [1122334455] does not have any credits to "
                             "fulfill this request.",
                             "credits-depleted");
        case SpentUsage::Credits402Bare:
            return "Payment Required";
        case SpentUsage::None:
            break;
    }
    throw std::invalid_argument("fake: usage that is not spent has no answer");
}

}  // namespace fake
