// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace sentiment {

// Constants of the rules as Hutto and Gilbert published them.
inline constexpr double kBoosterIncrement = 0.293;
inline constexpr double kBoosterDecrement = -0.293;
inline constexpr double kCapsIncrement = 0.733;
inline constexpr double kNegationScalar = -0.74;

// Words that a rule looks for by name. A word may have one of these and a lexicon valence.
enum class RuleWord : std::uint8_t {
    none,
    no,
    kind,
    of,
    but,
    least,
    at,
    very,
    orWord,
    norWord,
    never,
    so,
    thisWord,
    without,
    doubt,
};

struct Booster {
    std::string_view word;
    double scalar;  // kBoosterIncrement or kBoosterDecrement
};

// Multi-word phrases whose words together carry a fixed valence ("kiss of death").
struct Idiom {
    std::array<std::string_view, 3> words;  // unused trailing entries are empty
    std::size_t length;
    double valence;
};

// Two-word dampeners ("kind of") that lower the word they precede.
struct DampenerPhrase {
    std::string_view first;
    std::string_view second;
};

std::span<const Booster> boosters() noexcept;
std::span<const std::string_view> negationWords() noexcept;
std::span<const Idiom> idioms() noexcept;
std::span<const DampenerPhrase> dampenerPhrases() noexcept;

struct NamedRuleWord {
    std::string_view word;
    RuleWord rule;
};
std::span<const NamedRuleWord> namedRuleWords() noexcept;

}  // namespace sentiment
