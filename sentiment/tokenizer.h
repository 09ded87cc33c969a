// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace sentiment {

struct TokenSpan {
    std::size_t begin;
    std::size_t length;
};

// Splits `text` on white space and strips ASCII punctuation from both ends of each piece,
// unless fewer than three characters would remain: then the piece stays whole, which keeps
// emoticons such as ":)" and ":-(". Appends to `tokens` (cleared first); spans index `text`.
// `text` must be followed in memory by word_bytes::kPadding blanks, which end the last piece
// without a bounds test per byte.
void tokenize(std::string_view text, std::vector<TokenSpan>& tokens);

}  // namespace sentiment
