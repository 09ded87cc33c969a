#include "app/utf8_checker.h"

#include <cstdint>
#include <cstring>

namespace pelloran {

bool Utf8Checker::feed(std::string_view bytes) {
    if (failed_) {
        failedAt_ = 0;
        return false;
    }
    const std::size_t base = fed_;
    fed_ += bytes.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Runs of ASCII, the bulk of every record, eight bytes at a time.
        while (pending_ == 0 && bytes.size() - i >= 8) {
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
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80 && pending_ == 0) {
            continue;
        }
        if (pending_ == 0) {
            characterStart_ = base + i;
        }
        if (pending_ > 0) {
            if (b < low_ || b > high_) {
                failed_ = true;
                failedAt_ = i;
                return false;
            }
            --pending_;
            low_ = 0x80;
            high_ = 0xBF;
            continue;
        }
        // The lead byte decides the length and, for E0, ED, F0 and F4, the second byte's range
        // (which rules out overlong forms, surrogates and values above U+10FFFF).
        if (b >= 0xC2 && b <= 0xDF) {
            pending_ = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            pending_ = 2;
            if (b == 0xE0) {
                low_ = 0xA0;
            } else if (b == 0xED) {
                high_ = 0x9F;
            }
        } else if (b >= 0xF0 && b <= 0xF4) {
            pending_ = 3;
            if (b == 0xF0) {
                low_ = 0x90;
            } else if (b == 0xF4) {
                high_ = 0x8F;
            }
        } else {
            failed_ = true;
            failedAt_ = i;
            return false;
        }
    }
    return true;
}

}  // namespace pelloran
