// SPDX-License-Identifier: Apache-2.0
#include "demo/sample/post_writer.h"

#include <array>

namespace sample {
namespace {

// A sentence with the post's words between its two parts.
struct Sentence {
    std::string_view before;
    std::string_view after;
};

// Each mood's words are plain English that the analyser scores for that mood; the neutral ones
// hold no word of its lexicon at all, so that they score exactly 0.
constexpr std::array kPositive = {
    Sentence{"Spent the morning at ", " and loved every minute"},
    Sentence{"", " was brilliant tonight, what a wonderful crowd"},
    Sentence{"So happy to see ", " back this year"},
    Sentence{"Great news from ", ": the new season starts in June"},
    Sentence{"Thank you ", " for a fantastic weekend"},
    Sentence{"The view from the lake in Z\xC3\xBCrich with ", " is beautiful"},
    Sentence{"Best caf\xC3\xA9 in town, and they know ", ""},
    Sentence{"", " made my day. Excellent work, everyone"},
    Sentence{"Lovely evening with ", ""},
    Sentence{"Proud of the ", " team today"},
    Sentence{"", " sounds amazing live"},
    Sentence{"Enjoying ", " in the sun"},
};
constexpr std::array kNeutral = {
    Sentence{"", " meets on Thursday at 18:00 in room 4"},
    Sentence{"Notes from the ", " session are up"},
    Sentence{"The train to ", " leaves at 9:40 from platform 2"},
    Sentence{"", " opens at 10 on weekdays"},
    Sentence{"Reading about ", " on the ferry to Helsinki"},
    Sentence{"New timetable for ", " from Monday"},
    Sentence{"Photos from ", " in S\xC3\xA3o Paulo"},
    Sentence{"", " moved to the second floor"},
    Sentence{"Minutes of the ", " meeting, page 3"},
    Sentence{"Live from ", ": the second half starts at 21:00"},
    Sentence{"Rain forecast for ", " tomorrow"},
    Sentence{"", " on the radio at 8"},
};
constexpr std::array kNegative = {
    Sentence{"Waited an hour for ", " and the service was awful"},
    Sentence{"", " is broken again. So disappointed"},
    Sentence{"Worst commute ever, thanks to ", ""},
    Sentence{"Sad to hear that ", " is closing in Krak\xC3\xB3w"},
    Sentence{"I hate how loud ", " gets after midnight"},
    Sentence{"", ": terrible sound, horrible seats"},
    Sentence{"Rain all week and ", " cancelled. Miserable"},
    Sentence{"Angry that ", " lost my booking again"},
    Sentence{"", " lost my parcel. Useless"},
    Sentence{"Another delay on ", ". Frustrating"},
    Sentence{"Cold coffee and a late bus to ", ". Ugh"},
    Sentence{"Everything about ", " today was a mess"},
};

// Emoji that the analyser reads for each mood; those beyond the BMP reach the program as
// surrogate pair escapes.
constexpr std::array<std::string_view, 4> kPositiveEmoji = {
    "\xF0\x9F\x98\x80", "\xF0\x9F\x8E\x89", "\xF0\x9F\x98\x8A", "\xE2\x9D\xA4\xEF\xB8\x8F"};
constexpr std::array<std::string_view, 6> kNeutralEmoji = {"\xF0\x9F\x9A\x86", "\xF0\x9F\x93\x9A",
                                                           "\xE2\x98\x95",     "\xF0\x9F\x93\xB7",
                                                           "\xF0\x9F\x9A\xB2", "\xF0\x9F\x8D\xB2"};
constexpr std::array<std::string_view, 3> kNegativeEmoji = {"\xF0\x9F\x98\x9E", "\xF0\x9F\x98\xA1",
                                                            "\xF0\x9F\x98\xA2"};

// What a post may carry besides its sentence; none of it moves the analyser's score.
constexpr std::array<std::string_view, 6> kPlaces = {" in Z\xC3\xBCrich",
                                                     " near Krak\xC3\xB3w",
                                                     " at the caf\xC3\xA9",
                                                     " in \xE6\x9D\xB1\xE4\xBA\xAC",
                                                     " in \xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",
                                                     " at \xC3\x98resund"};
constexpr std::array<std::string_view, 3> kLinks = {"https://example.org/p/42",
                                                    "https://example.org/notes/spring-fair",
                                                    "https://example.com/map?stop=7"};
constexpr std::array<std::string_view, 4> kSecondLines = {
    "More at 6.", "Doors at 19:30.", "Details in the thread.", "Part 2 tomorrow."};
constexpr std::array<std::string_view, 3> kQuotes = {"as announced", "see the notes",
                                                     "details below"};
constexpr std::array<std::string_view, 4> kSigns = {" (tea & cake)", " <- new", " -> next week",
                                                    " A&B"};

// The authors of stream posts: names of our own, marked as samples.
constexpr std::array<SampleAuthor, 10> kAuthors = {{
    {"1590000000000000011", "sample_lena", "Lena Brandt"},
    {"1590000000000000022", "sample_tomas", "Tom\xC3\xA1s Ferreira"},
    {"1590000000000000033", "sample_aiko", "\xE6\x84\x9B\xE5\xAD\x90 Aiko"},
    {"1590000000000000044", "sample_kwame", "Kwame Mensah"},
    {"1590000000000000055", "sample_marit", "Marit \xC3\x85s"},
    {"1590000000000000066", "sample_ines", "In\xC3\xAAs Duarte"},
    {"1590000000000000077", "sample_piotr", "Piotr W\xC4\x85sik"},
    {"1590000000000000088", "sample_nadia", "Nadia Haddad"},
    {"1590000000000000099", "sample_jonas", "Jonas Berg"},
    {"1590000000000000100", "sample_olu", "Ol\xC3\xBA Adeyemi"},
}};

}  // namespace

std::size_t PostWriter::pick(std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
}

bool PostWriter::chance(int percent) {
    return std::uniform_int_distribution<int>(0, 99)(random_) < percent;
}

SamplePost PostWriter::write(std::string_view words) {
    SamplePost post;
    // More neutral posts than either of the others, as a busy hashtag has.
    const std::size_t roll = pick(20);
    post.mood = roll < 8 ? Mood::Positive : (roll < 15 ? Mood::Neutral : Mood::Negative);
    const Sentence& s = post.mood == Mood::Positive
                            ? anyOf(kPositive)
                            : (post.mood == Mood::Neutral ? anyOf(kNeutral) : anyOf(kNegative));
    // "Notes from the" and "the bakery" share one article; words that open the sentence take a
    // capital.
    if (s.before.ends_with("the ") && words.starts_with("the ")) {
        words.remove_prefix(4);
    }
    post.text.append(s.before).append(words).append(s.after);
    if (s.before.empty() && !post.text.empty() && post.text[0] >= 'a' && post.text[0] <= 'z') {
        post.text[0] = static_cast<char>(post.text[0] - 'a' + 'A');
    }
    if (const std::string_view place = anyOf(kPlaces);
        chance(20) && post.text.find(place.substr(place.rfind(' ') + 1)) == std::string::npos) {
        post.text.append(place);
    }
    if (chance(15)) {
        post.text.append(" \"").append(anyOf(kQuotes)).append("\"");
    }
    if (chance(12)) {
        post.text.append(anyOf(kSigns));
    }
    if (chance(35)) {
        std::string_view emoji;
        if (post.mood == Mood::Positive) {
            emoji = anyOf(kPositiveEmoji);
        } else if (post.mood == Mood::Neutral) {
            emoji = anyOf(kNeutralEmoji);
        } else {
            emoji = anyOf(kNegativeEmoji);
        }
        post.text.append(" ").append(emoji);
    }
    if (chance(20)) {
        post.text.append(" ").append(anyOf(kLinks));
    }
    if (chance(10)) {
        post.text.append("\n").append(anyOf(kSecondLines));
    }
    post.author = &anyOf(kAuthors);
    return post;
}

}  // namespace sample
