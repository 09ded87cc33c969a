#pragma once

#include <cstddef>
#include <string_view>

namespace pelloran {

// Strict UTF-8 checking that can be fed a text in pieces: rejects overlong forms, surrogates,
// code points above U+10FFFF and stray or missing continuation bytes.
class Utf8Checker {
  public:
    // False at the first byte that cannot belong to valid UTF-8 (its offset in `bytes` is then
    // failedAt()); the checker stays failed.
    bool feed(std::string_view bytes);
    std::size_t failedAt() const { return failedAt_; }
    // Offset in the bytes fed so far at which the character that failed, or the one still
    // incomplete, began.
    std::size_t characterStart() const { return characterStart_; }
    // True when the bytes fed so far are valid and end on a whole character.
    bool complete() const { return !failed_ && pending_ == 0; }

  private:
    int pending_ = 0;                         // continuation bytes still expected
    unsigned char low_ = 0x80, high_ = 0xBF;  // range of the next continuation byte
    bool failed_ = false;
    std::size_t failedAt_ = 0;
    std::size_t fed_ = 0;  // bytes fed before the current piece
    std::size_t characterStart_ = 0;
};

inline bool isValidUtf8(std::string_view bytes) {
    Utf8Checker checker;
    return checker.feed(bytes) && checker.complete();
}

}  // namespace pelloran
