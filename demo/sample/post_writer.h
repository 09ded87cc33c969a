// SPDX-License-Identifier: Apache-2.0
#pragma once

// The sample service's posts, written from word lists of our own: a sentence in one of three
// moods around the words a post must carry (a stream rule's, or an account's topic), now and then
// with an emoji, a link, a second line, quotes, an ampersand or an arrow, or a place written
// beyond ASCII. The same seed writes the same posts.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace sample {

// What a post's words were chosen for; the program's analyser judges them on its own.
enum class Mood { Positive, Neutral, Negative };

struct SampleAuthor {
    const char* id;  // decimal
    const char* username;
    const char* name;
};

struct SamplePost {
    std::string text;  // UTF-8, with & < > as the characters
    Mood mood = Mood::Neutral;
    const SampleAuthor* author = nullptr;
};

class PostWriter {
  public:
    explicit PostWriter(std::uint32_t seed) : random_(seed) {}

    // The next post, carrying `words` as they are (but for a capital that opens the sentence, or
    // an article that the sentence has already); its author is one of the sample authors.
    SamplePost write(std::string_view words);

  private:
    std::size_t pick(std::size_t count);
    bool chance(int percent);
    template <typename List>
    const auto& anyOf(const List& list) {
        return list[pick(list.size())];
    }

    std::mt19937 random_;
};

}  // namespace sample
