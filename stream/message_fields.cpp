#include "stream/message_fields.h"

namespace pelloran {

FieldNotFound::FieldNotFound(std::string_view opening)
    : std::runtime_error("the message has no " + std::string(opening)) {}

std::string_view extractField(std::string_view message, std::string_view opening,
                              std::string_view closing) {
    const std::size_t first = message.find(opening);
    if (first == std::string_view::npos) {
        throw FieldNotFound(opening);
    }
    const std::size_t start = first + opening.size();
    // find() gives npos when there is no second opening, and substr() then runs to the end.
    const std::string_view piece = message.substr(start, message.find(opening, start) - start);
    return piece.substr(0, piece.find(closing));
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
