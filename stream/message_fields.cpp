// SPDX-License-Identifier: Apache-2.0
#include "stream/message_fields.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace pelloran {
namespace {

// A delimiter to search for, Boyer-Moore-Horspool: the skip table steps over most of a message.
// (string_view::find stops at every comma of the JSON, and every delimiter starts with one.)
class Needle {
  public:
    explicit Needle(std::string_view text) : text_(text) {
        // Skips above 255 are cut to 255: shorter skips only cost time, never a match.
        const auto clamp = [](std::size_t v) {
            return static_cast<std::uint8_t>(std::min<std::size_t>(v, 255));
        };
        skip_.fill(clamp(text.size()));
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            skip_[static_cast<unsigned char>(text[i])] = clamp(text.size() - 1 - i);
        }
    }

    std::string_view text() const { return text_; }
    std::size_t size() const { return text_.size(); }

    // The first occurrence in `s` at or after `from`, or npos.
    std::size_t find(std::string_view s, std::size_t from) const {
        const std::size_t n = text_.size();
        if (from > s.size() || s.size() - from < n) {
            return std::string_view::npos;
        }
        if (n == 0) {
            return from;
        }
        const char last = text_[n - 1];
        for (std::size_t at = from; at + n <= s.size();) {
            const char c = s[at + n - 1];
            if (c == last && std::memcmp(s.data() + at, text_.data(), n - 1) == 0) {
                return at;
            }
            at += skip_[static_cast<unsigned char>(c)];
        }
        return std::string_view::npos;
    }

  private:
    std::string_view text_;
    std::array<std::uint8_t, 256> skip_{};
};

std::string_view cutField(std::string_view message, const Needle& opening, const Needle& closing) {
    const std::size_t first = opening.find(message, 0);
    if (first == std::string_view::npos) {
        throw FieldNotFound(opening.text());
    }
    const std::size_t start = first + opening.size();
    // The piece runs to the next opening; the result to the first closing wholly inside it. Found
    // from the closing's side, so that the search for the next opening stops near the field
    // instead of running through the rest of the message.
    const std::size_t close = closing.find(message, start);
    if (close == std::string_view::npos) {
        // find gives npos when there is no second opening, and substr then runs to the end.
        return message.substr(start, opening.find(message, start) - start);
    }
    // Only an opening that begins before the closing ends can cut the piece short of it.
    const std::string_view before = message.substr(0, close + closing.size() - 1 + opening.size());
    const std::size_t next = opening.find(before, start);
    return message.substr(start, (next == std::string_view::npos ? close : next) - start);
}

}  // namespace

FieldNotFound::FieldNotFound(std::string_view opening)
    : std::runtime_error("the message has no " + std::string(opening)) {}

std::string_view extractField(std::string_view message, std::string_view opening,
                              std::string_view closing) {
    return cutField(message, Needle(opening), Needle(closing));
}

MessageFields cutMessage(std::string_view message) {
    static const Needle textOpening(kTextOpening), textClosing(kTextClosing);
    static const Needle nameOpening(kScreenNameOpening), nameClosing(kScreenNameClosing);
    static const Needle idOpening(kIdOpening), idClosing(kIdClosing);
    MessageFields fields;
    fields.text = cutField(message, textOpening, textClosing);
    fields.user = cutField(message, nameOpening, nameClosing);
    fields.status_id = cutField(message, idOpening, idClosing);
    fields.link_to_tweet = linkToTweet(fields.user, fields.status_id);
    return fields;
}

}  // namespace pelloran
