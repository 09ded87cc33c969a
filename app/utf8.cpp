/*
 * Finds where a text first stops being well-formed UTF-8, and cuts white space off a text's end.
 * The search feeds the whole text to a Utf8Checker, while trimming walks it with a decoder of its
 * own. The trimmed result is a view into the caller's characters, so these must outlive it.
 */
#include "app/utf8.h"

#include "app/utf8_checker.h"

#include <cstdint>

namespace pelloran {
namespace {

struct Decoded {
    char32_t codePoint;
    std::size_t length;  // 0: not a well-formed sequence
};

// Plain char may be signed; uncast, a byte such as 0xE2 could compare as below 0x80.
std::uint8_t byteAt(std::string_view text, std::size_t i) {
    return static_cast<std::uint8_t>(text[i]);
}

// Needs at < text.size(). Each continuation byte adds six bits: E2 82 AC goes 2, 0x82, 0x20AC.
Decoded decodeAt(std::string_view text, std::size_t at) {
    const std::uint8_t lead = byteAt(text, at);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;  // smallest value this length may carry (no overlong forms)
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, least = 0x10000;
    } else {
        return {0, 0};
    }
    if (text.size() - at < length) {
        return {0, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t next = byteAt(text, at + i);
        if ((next & 0xC0u) != 0x80u) {
            return {0, 0};
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    // E0 80 80 passes the byte checks but yields 0, below 0x800, and is refused here.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {0, 0};
    }
    return {value, length};
}

bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::size_t firstInvalidUtf8(std::string_view text) {
    Utf8Checker checker;
    if (checker.feed(text) && checker.complete()) {
        return std::string_view::npos;
    }
    // Gives the broken character's start, not the offending byte: 1 for "a" followed by E2 82.
    return checker.characterStart();
}

std::string_view trimTrailingWhiteSpace(std::string_view text) {
    std::size_t keep = 0;  // end of the last character that is not white space
    for (std::size_t at = 0; at < text.size();) {
        const Decoded d = decodeAt(text, at);
        // A malformed byte counts as one kept character, so the scan still advances.
        const std::size_t length = d.length == 0 ? 1 : d.length;
        if (d.length == 0 || !isWhiteSpace(d.codePoint)) {
            keep = at + length;
        }
        at += length;
    }
    return text.substr(0, keep);
}

}  // namespace pelloran
