#include "twitter/v2_post.h"

#include <chrono>

#include "twitter/json_scan.h"

namespace twitter {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendUnit(std::string& out, unsigned unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xFU];
}

// One code point (or a lone surrogate unit) written as v1.1 writes it.
void appendCodePoint(std::string& out, unsigned cp) {
    switch (cp) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '/':
            out += "\\/";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        case '<':
            out += "\\u003c";
            return;
        case '>':
            out += "\\u003e";
            return;
        default:
            break;
    }
    if (cp < 0x20 || (cp >= 0x80 && cp < 0x10000)) {
        appendUnit(out, cp);
    } else if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else {
        const unsigned v = cp - 0x10000;
        appendUnit(out, 0xD800 + (v >> 10));
        appendUnit(out, 0xDC00 + (v & 0x3FF));
    }
}

// The UTF-8 sequence at s[i]; advances i. A malformed one gives U+FFFD for its first byte.
unsigned decodeUtf8(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    unsigned cp = 0;
    if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07U;
    } else if (lead >= 0xE0) {
        length = 3;
        cp = lead & 0x0FU;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1FU;
    }
    if (length == 0 || i + length > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0U) != 0x80U) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3FU);
    }
    i += length;
    return cp;
}

bool isHighUnit(int u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowUnit(int u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// An entity that v1.1's HTML escaping writes, starting right after an '&'.
bool startsEntity(std::string_view rest) {
    return rest.starts_with("amp;") || rest.starts_with("lt;") || rest.starts_with("gt;");
}

std::string_view unquoted(std::string_view rawString) {
    if (rawString.size() >= 2 && rawString.front() == '"' && rawString.back() == '"')
        return rawString.substr(1, rawString.size() - 2);
    return {};
}

bool isDigits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A decimal id as v1.1 writes its "id" member: a bare number (anything else stays a string).
std::string numberOrString(std::string_view id) {
    if (isDigits(id))
        return std::string(id);
    std::string quoted = "\"";
    quoted += v11Escaped(id, false);
    quoted += '"';
    return quoted;
}

struct Author {
    std::string_view id;
    std::string_view username;
    std::string_view name;
};

}  // namespace

std::string v11Escaped(std::string_view raw, bool html) {
    std::string out;
    out.reserve(raw.size() + raw.size() / 8 + 8);
    for (std::size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        unsigned cp = 0;
        if (c == '\\' && i + 1 < raw.size()) {
            const char e = raw[i + 1];
            i += 2;
            switch (e) {
                case 'b':
                    cp = '\b';
                    break;
                case 'f':
                    cp = '\f';
                    break;
                case 'n':
                    cp = '\n';
                    break;
                case 'r':
                    cp = '\r';
                    break;
                case 't':
                    cp = '\t';
                    break;
                case 'u': {
                    const int unit = unicodeEscapeAt(raw, i - 2);
                    if (unit < 0) {
                        cp = 0xFFFD;
                        break;
                    }
                    i += 4;
                    const int low = isHighUnit(unit) ? unicodeEscapeAt(raw, i) : -1;
                    if (isLowUnit(low)) {
                        cp = 0x10000 + ((static_cast<unsigned>(unit) - 0xD800) << 10) +
                             (static_cast<unsigned>(low) - 0xDC00);
                        i += 6;
                    } else {
                        cp = static_cast<unsigned>(unit);  // a lone surrogate stays one
                    }
                    break;
                }
                default:  // " \ / and anything else stand for themselves
                    cp = static_cast<unsigned char>(e);
                    break;
            }
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            cp = decodeUtf8(raw, i);
        } else {
            cp = static_cast<unsigned char>(c);
            ++i;
        }
        if (html) {
            if (cp == '&' && !startsEntity(raw.substr(i))) {
                out += "&amp;";
                continue;
            }
            if (cp == '<') {
                out += "&lt;";
                continue;
            }
            if (cp == '>') {
                out += "&gt;";
                continue;
            }
        }
        appendCodePoint(out, cp);
    }
    return out;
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

V2StreamMessage readV2StreamMessage(std::string_view raw) {
    V2StreamMessage m;
    std::string_view data;
    std::string_view includes;
    std::string_view rules;
    bool hasErrors = false;
    const bool whole = forEachMember(raw, [&](std::string_view name, std::string_view value) {
        if (name == "data")
            data = value;
        else if (name == "includes")
            includes = value;
        else if (name == "matching_rules")
            rules = value;
        else if (name == "errors")
            hasErrors = true;
    });
    if (!whole)
        return m;
    if (data.empty() || data.front() != '{') {
        if (hasErrors) {
            m.kind = V2StreamMessage::Kind::Problems;
            m.problems = problemsOf(raw);
        }
        return m;
    }

    std::string_view id, text, authorId, createdAt;
    bool hasText = false;
    forEachMember(data, [&](std::string_view name, std::string_view value) {
        if (name == "id")
            id = unquoted(value);
        else if (name == "text") {
            text = unquoted(value);
            hasText = value.size() >= 2 && value.front() == '"';
        } else if (name == "author_id")
            authorId = unquoted(value);
        else if (name == "created_at")
            createdAt = unquoted(value);
    });
    if (!hasText || id.empty())
        return m;  // not a post we can show

    Author author;
    if (!includes.empty()) {
        forEachMember(includes, [&](std::string_view name, std::string_view value) {
            if (name != "users" || !author.id.empty())
                return;
            try {
                for (std::string_view user : splitJsonArray(value)) {
                    Author a;
                    forEachMember(user, [&](std::string_view n, std::string_view v) {
                        if (n == "id")
                            a.id = unquoted(v);
                        else if (n == "username")
                            a.username = unquoted(v);
                        else if (n == "name")
                            a.name = unquoted(v);
                    });
                    if (!a.id.empty() && a.id == authorId) {
                        author = a;
                        break;
                    }
                }
            } catch (const std::invalid_argument&) {
            }
        });
    }
    if (!rules.empty()) {
        try {
            for (std::string_view rule : splitJsonArray(rules)) {
                forEachMember(rule, [&](std::string_view n, std::string_view v) {
                    if (n == "id")
                        m.matchingRules.emplace_back(unquoted(v));
                });
            }
        } catch (const std::invalid_argument&) {
        }
    }

    std::string& out = m.v11Message;
    out.reserve(text.size() + 400);
    const std::string time = v11Time(createdAt);
    out += "{\"created_at\":";
    if (time.empty()) {
        out += "null";
    } else {
        out += '"';
        out += time;
        out += '"';
    }
    out += ",\"id\":";
    out += numberOrString(id);
    out += ",\"id_str\":\"";
    out += v11Escaped(id, false);
    out += "\",\"text\":\"";
    out += v11Escaped(text, true);
    out += "\",\"source\":\"\",\"truncated\":false,\"user\":{";
    if (!authorId.empty()) {
        out += "\"id\":";
        out += numberOrString(authorId);
        out += ",\"id_str\":\"";
        out += v11Escaped(authorId, false);
        out += '"';
        if (!author.id.empty()) {
            out += ",\"name\":\"";
            out += v11Escaped(author.name, false);
            out += "\",\"screen_name\":\"";
            out += v11Escaped(author.username, false);
            out += "\",\"location\":null";
        }
    }
    out += "}}";
    m.kind = V2StreamMessage::Kind::Post;
    return m;
}

}  // namespace twitter
