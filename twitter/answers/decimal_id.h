// SPDX-License-Identifier: Apache-2.0
#pragma once

// Status ids exceed 2^53, so they are handled as decimal text, never as doubles.

#include <string>
#include <string_view>

namespace twitter {

// True when `text` is a decimal id: digits only, no leading zero (except "0" itself).
bool isDecimalId(std::string_view text);

// a < b for decimal ids.
bool decimalIdLess(std::string_view a, std::string_view b);

// id - 1 for a decimal id above 0 ("1000" gives "999"). Throws std::invalid_argument otherwise.
std::string decrementDecimalId(std::string_view id);

}  // namespace twitter
