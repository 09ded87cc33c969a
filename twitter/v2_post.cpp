// SPDX-License-Identifier: Apache-2.0
#include "twitter/v2_post.h"

#include <array>
#include <chrono>

#include <stdexcept>

#include "twitter/decimal_id.h"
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

// The bytes that v2 and v1.1 both write as themselves, with or without HTML escaping.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[static_cast<std::size_t>(c)] = true;
    for (char c : {'"', '\\', '/', '<', '>', '&'})
        plain[static_cast<unsigned char>(c)] = false;
    return plain;
}();

bool isPlainByte(char c) {
    return kPlain[static_cast<unsigned char>(c)];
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

struct Author {
    std::string_view id;
    std::string_view username;
    std::string_view name;
};

}  // namespace

std::string v11Escaped(std::string_view raw, bool html) {
    std::string out;
    out.reserve(raw.size() + raw.size() / 8 + 8);
    appendV11Escaped(out, raw, html);
    return out;
}

void appendV11Escaped(std::string& out, std::string_view raw, bool html) {
    for (std::size_t i = 0; i < raw.size();) {
        // Most of a text is letters, digits and blanks, which both write alike: copied in runs.
        std::size_t run = i;
        while (run < raw.size() && isPlainByte(raw[run]))
            ++run;
        if (run > i) {
            out.append(raw, i, run - i);
            i = run;
            continue;
        }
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

namespace {

// One pass over a stream message: each value is either read where it stands or skipped once.
// Throws std::invalid_argument on text that is not JSON of the shape it walks.
class Scanner {
  public:
    explicit Scanner(std::string_view s) : s_(s) {}

    char peek() {
        space();
        if (i_ >= s_.size())
            fail();
        return s_[i_];
    }

    // A string value's raw content, between its quotes.
    std::string_view string() {
        if (peek() != '"')
            fail();
        const std::size_t start = i_ + 1;
        i_ = endOfString(start);
        return s_.substr(start, i_ - start - 1);
    }

    // A string's content, or nothing (the value skipped) when it is not a string.
    std::string_view stringOrSkip() {
        if (peek() == '"')
            return string();
        skip();
        return {};
    }

    void skip() {
        const char c = peek();
        if (c == '"') {
            i_ = endOfString(i_ + 1);
            return;
        }
        if (c != '{' && c != '[') {
            while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '}' && s_[i_] != ']')
                ++i_;
            return;
        }
        int depth = 0;
        while (i_ < s_.size()) {
            const char d = s_[i_];
            if (d == '"') {
                i_ = endOfString(i_ + 1);
                continue;
            }
            ++i_;
            if (d == '{' || d == '[') {
                ++depth;
            } else if ((d == '}' || d == ']') && --depth == 0) {
                return;
            }
        }
        fail();
    }

    // Calls onMember(name) for each member; it must read or skip the value.
    template <typename F>
    void object(F&& onMember) {
        expect('{');
        if (peek() == '}') {
            ++i_;
            return;
        }
        for (;;) {
            const std::string_view name = string();
            expect(':');
            onMember(name);
            if (peek() == ',') {
                ++i_;
                continue;
            }
            expect('}');
            return;
        }
    }

    // Calls onElement() for each element; it must read or skip it.
    template <typename F>
    void array(F&& onElement) {
        expect('[');
        if (peek() == ']') {
            ++i_;
            return;
        }
        for (;;) {
            onElement();
            if (peek() == ',') {
                ++i_;
                continue;
            }
            expect(']');
            return;
        }
    }

    bool atEnd() {
        space();
        return i_ == s_.size();
    }

  private:
    [[noreturn]] static void fail() { throw std::invalid_argument("not a stream message"); }

    void space() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }

    void expect(char c) {
        if (peek() != c)
            fail();
        ++i_;
    }

    // Just past the quote that closes the string whose content starts at `from`.
    std::size_t endOfString(std::size_t from) const {
        const std::size_t end = endOfJsonString(s_, from);
        if (end == std::string_view::npos)
            fail();
        return end;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

}  // namespace

V2StreamMessage readV2StreamMessage(std::string_view raw) {
    V2StreamMessage m;
    std::string_view id, text, authorId, createdAt;
    bool isPost = false;
    bool hasText = false;
    bool hasErrors = false;
    // The users of "includes", most often just the author; a few more are kept in place.
    std::array<Author, 8> authors;
    std::size_t authorCount = 0;
    try {
        Scanner sc(raw);
        sc.object([&](std::string_view name) {
            if (name == "data" && sc.peek() == '{') {
                isPost = true;
                sc.object([&](std::string_view n) {
                    if (n == "id") {
                        id = sc.stringOrSkip();
                    } else if (n == "text") {
                        hasText = sc.peek() == '"';
                        text = sc.stringOrSkip();
                    } else if (n == "author_id") {
                        authorId = sc.stringOrSkip();
                    } else if (n == "created_at") {
                        createdAt = sc.stringOrSkip();
                    } else {
                        sc.skip();
                    }
                });
            } else if (name == "includes" && sc.peek() == '{') {
                sc.object([&](std::string_view n) {
                    if (n != "users" || sc.peek() != '[') {
                        sc.skip();
                        return;
                    }
                    sc.array([&] {
                        if (sc.peek() != '{') {
                            sc.skip();
                            return;
                        }
                        Author a;
                        sc.object([&](std::string_view k) {
                            if (k == "id")
                                a.id = sc.stringOrSkip();
                            else if (k == "username")
                                a.username = sc.stringOrSkip();
                            else if (k == "name")
                                a.name = sc.stringOrSkip();
                            else
                                sc.skip();
                        });
                        if (authorCount < authors.size() && !a.id.empty() &&
                            (authorCount == 0 || a.id == authorId || authorId.empty()))
                            authors[authorCount++] = a;
                    });
                });
            } else if (name == "matching_rules" && sc.peek() == '[') {
                m.listsRules = true;
                sc.array([&] {
                    if (sc.peek() != '{') {
                        sc.skip();
                        return;
                    }
                    sc.object([&](std::string_view k) {
                        if (k == "id")
                            m.matchingRules.emplace_back(sc.stringOrSkip());
                        else if (k == "tag")
                            m.matchingTags.emplace_back(sc.stringOrSkip());
                        else
                            sc.skip();
                    });
                });
            } else {
                hasErrors = hasErrors || name == "errors";
                sc.skip();
            }
        });
        if (!sc.atEnd())
            return V2StreamMessage{};
    } catch (const std::invalid_argument&) {
        return V2StreamMessage{};
    }
    if (!isPost) {
        m.matchingRules.clear();
        m.matchingTags.clear();
        if (hasErrors) {
            m.kind = V2StreamMessage::Kind::Problems;
            m.problems = problemsOf(raw);
        }
        return m;
    }
    if (!hasText || id.empty())
        return V2StreamMessage{};  // not a post we can show
    Author author;
    for (std::size_t k = 0; k < authorCount; ++k) {
        const Author& a = authors[k];
        if (!a.id.empty() && a.id == authorId) {
            author = a;
            break;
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
    appendNumberOrString(out, id);
    out += ",\"id_str\":\"";
    appendV11Escaped(out, id, false);
    out += "\",\"text\":\"";
    appendV11Escaped(out, text, true);
    out += "\",\"source\":\"\",\"truncated\":false,\"user\":{";
    if (!authorId.empty()) {
        out += "\"id\":";
        appendNumberOrString(out, authorId);
        out += ",\"id_str\":\"";
        appendV11Escaped(out, authorId, false);
        out += '"';
        if (!author.id.empty()) {
            out += ",\"name\":\"";
            appendV11Escaped(out, author.name, false);
            out += "\",\"screen_name\":\"";
            appendV11Escaped(out, author.username, false);
            out += "\",\"location\":null";
        }
    }
    out += "}}";
    m.kind = V2StreamMessage::Kind::Post;
    return m;
}

}  // namespace twitter
