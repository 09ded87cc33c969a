// SPDX-License-Identifier: Apache-2.0
#pragma once

// One pass over a JSON text whose shape the caller knows: each value is either read where it
// stands or skipped once, and nothing is decoded (a string is its raw content). The stream's hot
// path reads every v2 message with it, so it is all inline. Throws std::invalid_argument on text
// that is not JSON of the shape walked.

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "twitter/json/json_scan.h"

namespace twitter {

class JsonReader {
  public:
    explicit JsonReader(std::string_view s) : s_(s) {}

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

    // The next value's JSON text, as it stands, skipped.
    std::string_view raw() {
        static_cast<void>(peek());  // past the white space before it
        const std::size_t start = i_;
        skip();
        std::size_t end = i_;
        while (end > start && isSpace(s_[end - 1]))
            --end;  // a number or literal ends where the next comma or bracket begins
        return s_.substr(start, end - start);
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
    [[noreturn]] static void fail() { throw std::invalid_argument("not JSON of the shape read"); }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void space() {
        while (i_ < s_.size() && isSpace(s_[i_]))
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

}  // namespace twitter
