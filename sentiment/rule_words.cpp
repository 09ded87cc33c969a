// SPDX-License-Identifier: Apache-2.0
#include "sentiment/rule_words.h"

namespace sentiment {

namespace {

constexpr double inc = kBoosterIncrement;
constexpr double dec = kBoosterDecrement;

// Single-token boosters and dampeners of the published method; its two-word ones ("kind of",
// "sort of", "just enough") are dampenerPhrases below.
constexpr Booster kBoosters[] = {
    {"absolutely", inc},    {"amazingly", inc},    {"awfully", inc},       {"completely", inc},
    {"considerable", inc},  {"considerably", inc}, {"decidedly", inc},     {"deeply", inc},
    {"effing", inc},        {"enormous", inc},     {"enormously", inc},    {"entirely", inc},
    {"especially", inc},    {"exceptional", inc},  {"exceptionally", inc}, {"extreme", inc},
    {"extremely", inc},     {"fabulously", inc},   {"flipping", inc},      {"flippin", inc},
    {"frackin", inc},       {"fracking", inc},     {"fricking", inc},      {"frickin", inc},
    {"frigging", inc},      {"friggin", inc},      {"fully", inc},         {"fuckin", inc},
    {"fucking", inc},       {"fuggin", inc},       {"fugging", inc},       {"greatly", inc},
    {"hella", inc},         {"highly", inc},       {"hugely", inc},        {"incredible", inc},
    {"incredibly", inc},    {"intensely", inc},    {"major", inc},         {"majorly", inc},
    {"more", inc},          {"most", inc},         {"particularly", inc},  {"purely", inc},
    {"quite", inc},         {"really", inc},       {"remarkably", inc},    {"so", inc},
    {"substantially", inc}, {"thoroughly", inc},   {"total", inc},         {"totally", inc},
    {"tremendous", inc},    {"tremendously", inc}, {"uber", inc},          {"unbelievably", inc},
    {"unusually", inc},     {"utter", inc},        {"utterly", inc},       {"very", inc},
    {"almost", dec},        {"barely", dec},       {"hardly", dec},        {"kinda", dec},
    {"kindof", dec},        {"kind-of", dec},      {"less", dec},          {"little", dec},
    {"marginal", dec},      {"marginally", dec},   {"occasional", dec},    {"occasionally", dec},
    {"partly", dec},        {"scarce", dec},       {"scarcely", dec},      {"slight", dec},
    {"slightly", dec},      {"somewhat", dec},     {"sorta", dec},         {"sortof", dec},
    {"sort-of", dec},
};

// Besides these, every word containing "n't" negates.
constexpr std::string_view kNegations[] = {
    "aint",   "arent",    "cannot",  "cant",     "couldnt",  "darent",   "didnt",   "doesnt",
    "ain't",  "aren't",   "can't",   "couldn't", "daren't",  "didn't",   "doesn't", "dont",
    "hadnt",  "hasnt",    "havent",  "isnt",     "mightnt",  "mustnt",   "neither", "don't",
    "hadn't", "hasn't",   "haven't", "isn't",    "mightn't", "mustn't",  "neednt",  "needn't",
    "never",  "none",     "nope",    "nor",      "not",      "nothing",  "nowhere", "oughtnt",
    "shant",  "shouldnt", "uhuh",    "wasnt",    "werent",   "oughtn't", "shan't",  "shouldn't",
    "uh-uh",  "wasn't",   "weren't", "without",  "wont",     "wouldnt",  "won't",   "wouldn't",
    "rarely", "seldom",   "despite",
};

constexpr Idiom kIdioms[] = {
    {{"the", "shit", ""}, 2, 3.0},      {{"the", "bomb", ""}, 2, 3.0},
    {{"bad", "ass", ""}, 2, 1.5},       {{"bus", "stop", ""}, 2, 0.0},
    {{"yeah", "right", ""}, 2, -2.0},   {{"kiss", "of", "death"}, 3, -1.5},
    {{"to", "die", "for"}, 3, 3.0},     {{"beating", "heart", ""}, 2, 3.1},
    {{"broken", "heart", ""}, 2, -2.9},
};

constexpr DampenerPhrase kDampenerPhrases[] = {
    {"kind", "of"},
    {"sort", "of"},
    {"just", "enough"},
};

constexpr NamedRuleWord kNamedRuleWords[] = {
    {"no", RuleWord::no},           {"kind", RuleWord::kind},   {"of", RuleWord::of},
    {"but", RuleWord::but},         {"least", RuleWord::least}, {"at", RuleWord::at},
    {"very", RuleWord::very},       {"or", RuleWord::orWord},   {"nor", RuleWord::norWord},
    {"never", RuleWord::never},     {"so", RuleWord::so},       {"this", RuleWord::thisWord},
    {"without", RuleWord::without}, {"doubt", RuleWord::doubt},
};

}  // namespace

std::span<const Booster> boosters() noexcept {
    return kBoosters;
}
std::span<const std::string_view> negationWords() noexcept {
    return kNegations;
}
std::span<const Idiom> idioms() noexcept {
    return kIdioms;
}
std::span<const DampenerPhrase> dampenerPhrases() noexcept {
    return kDampenerPhrases;
}
std::span<const NamedRuleWord> namedRuleWords() noexcept {
    return kNamedRuleWords;
}

}  // namespace sentiment
