// SPDX-License-Identifier: Apache-2.0
#include "twitter/answers/decimal_id.h"

#include <algorithm>
#include <stdexcept>

namespace twitter {

bool isDecimalId(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text.front() == '0'))
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool decimalIdLess(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

std::string decrementDecimalId(std::string_view id) {
    if (!isDecimalId(id) || id == "0")
        throw std::invalid_argument("not a decimal id above zero");
    std::string out(id);
    std::size_t i = out.size();
    while (out[--i] == '0')
        out[i] = '9';  // borrow
    --out[i];
    if (out.size() > 1 && out.front() == '0')
        out.erase(0, 1);
    return out;
}

}  // namespace twitter
