// SPDX-License-Identifier: Apache-2.0
#pragma once

// UTF-8 read the plainest way, straight from the table of well-formed byte sequences in the
// Unicode standard (chapter 3, "Well-Formed UTF-8 Byte Sequences"), as the fuzz targets' yardstick
// for the decoders under test.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct ByteRange {
    std::uint8_t low, high;
};

// Each row: the ranges of the first, second, third and fourth byte of one kind of sequence.
struct SequenceRow {
    std::vector<ByteRange> bytes;
};

inline const std::vector<SequenceRow>& wellFormedRows() {
    static const std::vector<SequenceRow> rows = {
        {{{0x00, 0x7F}}},
        {{{0xC2, 0xDF}, {0x80, 0xBF}}},
        {{{0xE0, 0xE0}, {0xA0, 0xBF}, {0x80, 0xBF}}},
        {{{0xE1, 0xEC}, {0x80, 0xBF}, {0x80, 0xBF}}},
        {{{0xED, 0xED}, {0x80, 0x9F}, {0x80, 0xBF}}},
        {{{0xEE, 0xEF}, {0x80, 0xBF}, {0x80, 0xBF}}},
        {{{0xF0, 0xF0}, {0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
        {{{0xF1, 0xF3}, {0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
        {{{0xF4, 0xF4}, {0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}}},
    };
    return rows;
}

inline bool inRange(char c, ByteRange r) {
    const auto b = static_cast<std::uint8_t>(c);
    return b >= r.low && b <= r.high;
}

struct ReferenceChar {
    char32_t codePoint;
    std::size_t length;
};

// The well-formed character at text[at], if one begins there.
inline std::optional<ReferenceChar> referenceChar(std::string_view text, std::size_t at) {
    for (const SequenceRow& row : wellFormedRows()) {
        if (text.size() - at < row.bytes.size()) {
            continue;
        }
        bool matches = true;
        for (std::size_t k = 0; k < row.bytes.size(); ++k) {
            matches = matches && inRange(text[at + k], row.bytes[k]);
        }
        if (!matches) {
            continue;
        }
        const auto byte = [&](std::size_t k) {
            return static_cast<char32_t>(static_cast<std::uint8_t>(text[at + k]));
        };
        char32_t cp = 0;
        switch (row.bytes.size()) {
            case 1:
                cp = byte(0);
                break;
            case 2:
                cp = ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
                break;
            case 3:
                cp = ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
                break;
            default:
                cp = ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
                     (byte(3) & 0x3F);
                break;
        }
        return ReferenceChar{cp, row.bytes.size()};
    }
    return std::nullopt;
}

// True when text[at..] is a proper beginning of some well-formed character: more bytes could
// complete it.
inline bool referenceCutShort(std::string_view text, std::size_t at) {
    const std::size_t present = text.size() - at;
    for (const SequenceRow& row : wellFormedRows()) {
        if (present >= row.bytes.size()) {
            continue;
        }
        bool matches = true;
        for (std::size_t k = 0; k < present; ++k) {
            matches = matches && inRange(text[at + k], row.bytes[k]);
        }
        if (matches) {
            return true;
        }
    }
    return false;
}

// How many bytes from text[at] on begin some well-formed sequence (0 to 3 when none is whole):
// the maximal subpart that one U+FFFD stands for, at least 1.
inline std::size_t referenceMaximalSubpart(std::string_view text, std::size_t at) {
    std::size_t longest = 1;
    for (const SequenceRow& row : wellFormedRows()) {
        std::size_t k = 0;
        while (k < row.bytes.size() && at + k < text.size() && inRange(text[at + k], row.bytes[k]))
            ++k;
        if (k > longest)
            longest = k;
    }
    return longest;
}

// The text with each malformed sequence replaced by U+FFFD (EF BF BD), one for each maximal
// subpart.
inline std::string referenceReplaced(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        if (const auto c = referenceChar(text, at)) {
            out.append(text.substr(at, c->length));
            at += c->length;
        } else {
            out += "\xEF\xBF\xBD";
            at += referenceMaximalSubpart(text, at);
        }
    }
    return out;
}

// Where the first byte that begins no well-formed character is, or npos.
inline std::size_t referenceFirstInvalid(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto c = referenceChar(text, at);
        if (!c) {
            return at;
        }
        at += c->length;
    }
    return std::string_view::npos;
}

// White space as the credentials reader trims it: the Unicode White_Space characters and the
// four separators U+001C to U+001F.
inline bool referenceWhiteSpace(char32_t c) {
    static constexpr char32_t kSpaces[] = {
        0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,   0x1F,   0x20,
        0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
        0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (const char32_t s : kSpaces) {
        if (c == s) {
            return true;
        }
    }
    return false;
}

}  // namespace fuzz
