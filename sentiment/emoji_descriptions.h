// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string_view>

namespace sentiment {

// Words that stand for a sentiment-bearing emoji, scored like the rest of the text; empty for
// any other code point.
std::string_view emojiDescription(char32_t codePoint) noexcept;

// Pictographs without an entry above: they separate words but carry no sentiment.
bool isPictograph(char32_t codePoint) noexcept;

// Code points that only modify the emoji before them (variation selectors, skin tones, the
// zero-width joiner, tags, the keycap): they are dropped.
bool isEmojiModifier(char32_t codePoint) noexcept;

}  // namespace sentiment
