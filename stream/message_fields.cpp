#include "stream/message_fields.h"

#include <string.h>

namespace pelloran {
namespace {

// The first `needle` in `text` at or after `from`, or npos. memmem: string_view::find stops at
// every comma of the JSON to compare, and these delimiters all start with one.
std::size_t findFrom(std::string_view text, std::string_view needle, std::size_t from) {
    if (from > text.size() || text.size() - from < needle.size()) {
        return std::string_view::npos;
    }
    const void* hit =
        ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return hit == nullptr ? std::string_view::npos
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
}

}  // namespace

FieldNotFound::FieldNotFound(std::string_view opening)
    : std::runtime_error("the message has no " + std::string(opening)) {}

std::string_view extractField(std::string_view message, std::string_view opening,
                              std::string_view closing) {
    const std::size_t first = findFrom(message, opening, 0);
    if (first == std::string_view::npos) {
        throw FieldNotFound(opening);
    }
    const std::size_t start = first + opening.size();
    // The piece runs to the next opening; the result to the first closing wholly inside it. Found
    // from the closing's side, so that the search for the next opening stops near the field
    // instead of running through the rest of the message.
    const std::size_t close = findFrom(message, closing, start);
    if (close == std::string_view::npos) {
        return message.substr(start, findFrom(message, opening, start) - start);
    }
    // Only an opening that begins before the closing ends can cut the piece short of it.
    const std::string_view before = message.substr(0, close + closing.size() - 1 + opening.size());
    const std::size_t next = findFrom(before, opening, start);
    return message.substr(start, (next == std::string_view::npos ? close : next) - start);
}

std::string linkToTweet(std::string_view user, std::string_view status_id) {
    std::string link;
    link.reserve(kLinkBase.size() + user.size() + 8 + status_id.size());
    link.append(kLinkBase).append(user).append("/status/").append(status_id);
    return link;
}

MessageFields cutMessage(std::string_view message) {
    MessageFields fields;
    fields.text = extractField(message, kTextOpening, kTextClosing);
    fields.user = extractField(message, kScreenNameOpening, kScreenNameClosing);
    fields.status_id = extractField(message, kIdOpening, kIdClosing);
    fields.link_to_tweet = linkToTweet(fields.user, fields.status_id);
    return fields;
}

}  // namespace pelloran
