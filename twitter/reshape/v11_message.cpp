// SPDX-License-Identifier: Apache-2.0
#include "twitter/reshape/v11_message.h"

#include <chrono>

#include "twitter/answers/decimal_id.h"
#include "twitter/reshape/v11_escape.h"

namespace twitter {
namespace {

// A decimal id as v1.1 writes its "id" member: a bare number (anything else stays a string).
void appendNumberOrString(std::string& out, std::string_view id) {
    if (isDecimalId(id)) {  // not "007": JSON numbers have no leading zeros
        out += id;
        return;
    }
    out += '"';
    appendV11Escaped(out, id, false);
    out += '"';
}

}  // namespace

void appendV11Message(std::string& out, const V11PostParts& post) {
    out.reserve(out.size() + post.text.size() + 400);
    const std::string time = v11Time(post.createdAt);
    out += "{\"created_at\":";
    if (time.empty()) {
        out += "null";
    } else {
        out += '"';
        out += time;
        out += '"';
    }
    out += ",\"id\":";
    appendNumberOrString(out, post.id);
    out += ",\"id_str\":\"";
    appendV11Escaped(out, post.id, false);
    out += "\",\"text\":\"";
    appendV11Escaped(out, post.text, true);
    out += "\",\"source\":\"\",\"truncated\":false,\"user\":{";
    if (!post.authorId.empty()) {
        out += "\"id\":";
        appendNumberOrString(out, post.authorId);
        out += ",\"id_str\":\"";
        appendV11Escaped(out, post.authorId, false);
        out += '"';
        if (post.hasAuthor) {
            out += ",\"name\":\"";
            appendV11Escaped(out, post.authorName, false);
            out += "\",\"screen_name\":\"";
            appendV11Escaped(out, post.authorUsername, false);
            out += "\",\"location\":null";
        }
    }
    out += "}}";
}

std::string v11Time(std::string_view iso) {
    // YYYY-MM-DDTHH:MM:SS, then anything (fraction, zone "Z").
    if (iso.size() < 19 || iso[4] != '-' || iso[7] != '-' || iso[10] != 'T' || iso[13] != ':' ||
        iso[16] != ':')
        return {};
    const auto number = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t k = at; k < at + n; ++k) {
            if (iso[k] < '0' || iso[k] > '9')
                return -1;
            v = v * 10 + (iso[k] - '0');
        }
        return v;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || number(11, 2) < 0 || number(14, 2) < 0 ||
        number(17, 2) < 0)
        return {};
    const std::chrono::year_month_day ymd{std::chrono::year(year),
                                          std::chrono::month(static_cast<unsigned>(month)),
                                          std::chrono::day(static_cast<unsigned>(day))};
    if (!ymd.ok())
        return {};
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const unsigned weekday = std::chrono::weekday(std::chrono::sys_days(ymd)).c_encoding();
    std::string out;
    out += kDays[weekday];
    out += ' ';
    out += kMonths[month - 1];
    out += ' ';
    out.append(iso.substr(8, 2));
    out += ' ';
    out.append(iso.substr(11, 8));
    out += " +0000 ";
    out.append(iso.substr(0, 4));
    return out;
}

}  // namespace twitter
