// SPDX-License-Identifier: Apache-2.0
#pragma once

// What a sample post must hold to match a v2 filtered-stream rule, so that any query the user
// types gets posts that carry it.

#include <string>
#include <string_view>

namespace sample {

// The words of the rule's first alternative (before its first OR), as a post writes them: the
// grouping parentheses dropped, quoted words unquoted ("a-b" as a-b, \" as "), joined by blanks.
// "#tag" gives "#tag"; "(climate change) OR #cop" gives "climate change".
std::string ruleWords(std::string_view rule);

}  // namespace sample
