// SPDX-License-Identifier: Apache-2.0
// Decimal status ids, which the timeline walk steps down with: the id test, the order and the
// decrement, against 128-bit arithmetic where the ids fit in it and against schoolbook addition
// for ids of any length.

#include <string>

#include "fuzz_support.h"
#include "twitter/answers/decimal_id.h"

namespace {

using Wide = unsigned __int128;
constexpr std::size_t kWideDigits = 38;  // every number of 38 digits fits in 128 bits

bool plainIsId(std::string_view s) {
    if (s.empty()) {
        return false;
    }
    for (const char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return s == "0" || s[0] != '0';
}

Wide toWide(std::string_view digits) {
    Wide v = 0;
    for (const char c : digits) {
        v = v * 10 + static_cast<Wide>(c - '0');
    }
    return v;
}

std::string fromWide(Wide v) {
    std::string out;
    do {
        out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v != 0);
    return out;
}

// The id plus one, digit by digit from the right.
std::string plusOne(std::string id) {
    for (std::size_t i = id.size(); i-- > 0;) {
        if (id[i] != '9') {
            ++id[i];
            return id;
        }
        id[i] = '0';
    }
    return "1" + id;
}

void checkPair(std::string_view a, std::string_view b) {
    if (!plainIsId(a) || !plainIsId(b)) {
        return;
    }
    const bool less = twitter::decimalIdLess(a, b);
    const bool greater = twitter::decimalIdLess(b, a);
    fuzz::require(
        static_cast<int>(less) + static_cast<int>(greater) + static_cast<int>(a == b) == 1,
        "of two ids exactly one is lower, or they are equal");
    if (a.size() <= kWideDigits && b.size() <= kWideDigits) {
        fuzz::require(less == (toWide(a) < toWide(b)), "decimalIdLess orders as numbers do");
    }
}

void checkDecrement(std::string_view id) {
    std::string lower;
    try {
        lower = twitter::decrementDecimalId(id);
    } catch (const std::invalid_argument&) {
        fuzz::require(!plainIsId(id) || id == "0", "only non-ids and 0 cannot be decremented");
        return;
    }
    fuzz::require(plainIsId(id) && id != "0", "only ids above 0 are decremented");
    fuzz::require(plainIsId(lower), "the decrement is an id");
    fuzz::require(plusOne(lower) == id, "the decrement plus one is the id");
    fuzz::require(twitter::decimalIdLess(lower, id), "the decrement is lower");
    if (id.size() <= kWideDigits) {
        fuzz::require(lower == fromWide(toWide(id) - 1), "the decrement is the id minus one");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    // "a,b": two ids; each is also decremented, and so is the whole input.
    const std::size_t comma = text.find(',');
    const std::string_view a = text.substr(0, comma);
    const std::string_view b = comma == std::string_view::npos ? a : text.substr(comma + 1);
    fuzz::require(
        twitter::isDecimalId(text) == plainIsId(text) && twitter::isDecimalId(a) == plainIsId(a),
        "isDecimalId accepts digits without a leading zero, and 0");
    checkPair(a, b);
    checkDecrement(text);
    checkDecrement(a);
    checkDecrement(b);
    return 0;
}
