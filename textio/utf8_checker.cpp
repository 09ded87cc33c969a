// SPDX-License-Identifier: Apache-2.0
#include "textio/utf8_checker.h"

#include <cstdint>
#include <cstring>

#include "textio/utf8.h"

namespace textio {

bool Utf8Checker::fail(std::size_t at) {
    failed_ = true;
    failedAt_ = at;
    return false;
}

bool Utf8Checker::feed(std::string_view bytes) {
    if (failed_) {
        return fail(0);
    }
    const std::size_t base = fed_;
    fed_ += bytes.size();
    std::size_t i = 0;
    // First the character the last piece began, a byte at a time until it decodes.
    while (carried_ > 0) {
        if (i == bytes.size()) {
            return true;
        }
        carry_[carried_++] = bytes[i++];
        const Utf8Char c = decodeUtf8(std::string_view(carry_, carried_), 0);
        if (c.wellFormed) {
            carried_ = 0;
        } else if (!c.cutShort) {
            return fail(0);
        }
    }
    while (i < bytes.size()) {
        // Runs of ASCII, the bulk of every record, eight bytes at a time.
        while (bytes.size() - i >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + i, 8);
            if ((word & 0x8080808080808080ULL) != 0) {
                break;
            }
            i += 8;
        }
        if (i == bytes.size()) {
            break;
        }
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        characterStart_ = base + i;
        const Utf8Char c = decodeUtf8(bytes, i);
        if (c.wellFormed) {
            i += c.length;
        } else if (c.cutShort) {
            carried_ = bytes.size() - i;
            std::memcpy(carry_, bytes.data() + i, carried_);
            return true;
        } else {
            return fail(i);
        }
    }
    return true;
}

}  // namespace textio
