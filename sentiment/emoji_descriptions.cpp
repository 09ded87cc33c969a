// SPDX-License-Identifier: Apache-2.0
#include "sentiment/emoji_descriptions.h"

#include "sentiment/text_normalizer.h"

#include <algorithm>
#include <iterator>

namespace sentiment {

namespace {

struct Entry {
    char32_t codePoint;
    std::string_view words;
};

// The published method replaces an emoji by its Unicode (CLDR) short name. This table keeps
// the common emoji whose names the lexicon scores, with the sign the emoji is used with; names
// the lexicon scores with the wrong sign for how the emoji is used (pensive, smiling with horns,
// fire) or not at all (thumbs up, folded hands) are left out, so those emoji only separate
// words. Hearts have no scoring name ("red heart"), so they read as the lexicon's own heart,
// "<3"; the beating and the broken heart keep their names, which the idiom list scores.
// Sorted by code point.
constexpr Entry kEntries[] = {
    {U'\u2639', "frowning face"},
    {U'\u263A', "smiling face"},
    {U'\u2665', "<3"},
    {U'\u2728', "sparkles"},
    {U'\u2763', "<3"},
    {U'\u2764', "<3"},
    {U'\U0001F389', "party popper"},
    {U'\U0001F47F', "angry face with horns"},
    {U'\U0001F48B', "kiss mark"},
    {U'\U0001F493', "beating heart"},
    {U'\U0001F494', "broken heart"},
    {U'\U0001F495', "<3"},
    {U'\U0001F496', "<3"},
    {U'\U0001F497', "<3"},
    {U'\U0001F498', "<3"},
    {U'\U0001F499', "<3"},
    {U'\U0001F49A', "<3"},
    {U'\U0001F49B', "<3"},
    {U'\U0001F49C', "<3"},
    {U'\U0001F49D', "<3"},
    {U'\U0001F49E', "<3"},
    {U'\U0001F600', "grinning face"},
    {U'\U0001F601', "beaming face with smiling eyes"},
    {U'\U0001F602', "face with tears of joy"},
    {U'\U0001F603', "grinning face with big eyes"},
    {U'\U0001F604', "grinning face with smiling eyes"},
    {U'\U0001F605', "grinning face with sweat"},
    {U'\U0001F606', "grinning squinting face"},
    {U'\U0001F607', "smiling face with halo"},
    {U'\U0001F60A', "smiling face with smiling eyes"},
    {U'\U0001F60C', "relieved face"},
    {U'\U0001F60D', "smiling face with heart-eyes"},
    {U'\U0001F60E', "smiling face with sunglasses"},
    {U'\U0001F613', "downcast face with sweat"},
    {U'\U0001F615', "confused face"},
    {U'\U0001F617', "kissing face"},
    {U'\U0001F618', "face blowing a kiss"},
    {U'\U0001F619', "kissing face with smiling eyes"},
    {U'\U0001F61A', "kissing face with closed eyes"},
    {U'\U0001F61E', "disappointed face"},
    {U'\U0001F61F', "worried face"},
    {U'\U0001F620', "angry face"},
    {U'\U0001F621', "enraged face"},
    {U'\U0001F622', "crying face"},
    {U'\U0001F626', "frowning face with open mouth"},
    {U'\U0001F627', "anguished face"},
    {U'\U0001F628', "fearful face"},
    {U'\U0001F629', "weary face"},
    {U'\U0001F62B', "tired face"},
    {U'\U0001F62C', "grimacing face"},
    {U'\U0001F62D', "loudly crying face"},
    {U'\U0001F630', "anxious face with sweat"},
    {U'\U0001F631', "face screaming in fear"},
    {U'\U0001F638', "grinning cat with smiling eyes"},
    {U'\U0001F639', "cat with tears of joy"},
    {U'\U0001F63A', "grinning cat"},
    {U'\U0001F63B', "smiling cat with heart-eyes"},
    {U'\U0001F63D', "kissing cat"},
    {U'\U0001F63F', "crying cat"},
    {U'\U0001F640', "weary cat"},
    {U'\U0001F641', "slightly frowning face"},
    {U'\U0001F642', "slightly smiling face"},
    {U'\U0001F90D', "<3"},
    {U'\U0001F917', "hugging face"},
    {U'\U0001F923', "rolling on the floor laughing"},
    {U'\U0001F925', "lying face"},
    {U'\U0001F970', "smiling face with hearts"},
    {U'\U0001F973', "partying face"},
    {U'\U0001F9E1', "<3"},
};

constexpr bool sortedByCodePoint() {
    for (std::size_t k = 1; k < std::size(kEntries); ++k) {
        if (kEntries[k - 1].codePoint >= kEntries[k].codePoint) {
            return false;
        }
    }
    return true;
}
static_assert(sortedByCodePoint(), "emoji table must be sorted for the binary search");

// The normaliser sizes its buffer by the growth of one byte: an emoji's UTF-8 bytes must cover
// its words and the two blanks around them.
constexpr bool descriptionsFitGrowth() {
    for (const Entry& e : kEntries) {
        const std::size_t utf8Length = e.codePoint < 0x10000 ? 3 : 4;
        if (e.words.size() + 2 > kMaxGrowthPerByte * utf8Length) {
            return false;
        }
    }
    return true;
}
static_assert(descriptionsFitGrowth(), "an emoji description outgrows the normaliser's buffer");

}  // namespace

std::string_view emojiDescription(char32_t codePoint) noexcept {
    const auto* it = std::lower_bound(std::begin(kEntries), std::end(kEntries), codePoint,
                                      [](const Entry& e, char32_t cp) { return e.codePoint < cp; });
    return it != std::end(kEntries) && it->codePoint == codePoint ? it->words : std::string_view{};
}

bool isPictograph(char32_t cp) noexcept {
    return (cp >= 0x2600 && cp <= 0x27BF) || (cp >= 0x2B00 && cp <= 0x2BFF) ||
           (cp >= 0x1F000 && cp <= 0x1FAFF);
}

bool isEmojiModifier(char32_t cp) noexcept {
    return cp == 0x200D || cp == 0x20E3 || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F);
}

}  // namespace sentiment
