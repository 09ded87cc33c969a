// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string_view>

namespace textio {

// Checks that a text fed in pieces is strict UTF-8 (textio/utf8.h's reading), however the pieces
// cut its characters.
class Utf8Checker {
  public:
    // False at the first character that is not well formed; the checker then stays failed, and
    // failedAt() is where in `bytes` that character began (0 when it began in an earlier piece).
    bool feed(std::string_view bytes);
    std::size_t failedAt() const { return failedAt_; }
    // Offset in all the bytes fed so far at which the character that failed, or the one still
    // incomplete, began.
    std::size_t characterStart() const { return characterStart_; }
    // True when the bytes fed so far are valid and end on a whole character.
    bool complete() const { return !failed_ && carried_ == 0; }

  private:
    bool fail(std::size_t at);

    char carry_[4] = {};  // the start of a character that the last piece cut off
    std::size_t carried_ = 0;
    bool failed_ = false;
    std::size_t failedAt_ = 0;
    std::size_t fed_ = 0;  // bytes fed before the current piece
    std::size_t characterStart_ = 0;
};

inline bool isValidUtf8(std::string_view bytes) {
    Utf8Checker checker;
    return checker.feed(bytes) && checker.complete();
}

}  // namespace textio
