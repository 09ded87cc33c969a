// SPDX-License-Identifier: Apache-2.0
#pragma once

// Cutting a stream message's fields out of its raw JSON text by fixed delimiters. The message is
// never parsed: the delimiters rely on the service's compact JSON, in which text is followed by
// source, screen_name by location, and id by id_str.

#include <stdexcept>
#include <string>
#include <string_view>

#include "records/record_format.h"

namespace pelloran {

inline constexpr std::string_view kTextOpening = R"(,"text":")";
inline constexpr std::string_view kTextClosing = R"(,"source")";
inline constexpr std::string_view kScreenNameOpening = R"(,"screen_name":")";
inline constexpr std::string_view kScreenNameClosing = R"(","location")";
inline constexpr std::string_view kIdOpening = R"(,"id":)";
inline constexpr std::string_view kIdClosing = R"(,"id_str)";

// The message has no opening delimiter of a field.
class FieldNotFound : public std::runtime_error {
  public:
    explicit FieldNotFound(std::string_view opening);
};

// The text after the first `opening`, up to the next `opening` (or the end), cut before the first
// `closing` inside that piece. Nothing is unescaped or trimmed. Throws FieldNotFound when
// `opening` does not occur.
std::string_view extractField(std::string_view message, std::string_view opening,
                              std::string_view closing);

// The three fields of one message and the link built from them.
struct MessageFields {
    std::string_view text;       // keeps the JSON string's closing quote and its escapes
    std::string_view user;       // the screen name, without quotes
    std::string_view status_id;  // text, never a number
    std::string link_to_tweet;
};

// Cuts the tweet text, the screen name and the status id, in that order (the first missing one
// throws), then builds the link. The views point into `message`.
MessageFields cutMessage(std::string_view message);

}  // namespace pelloran
