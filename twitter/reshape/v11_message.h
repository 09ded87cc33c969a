// SPDX-License-Identifier: Apache-2.0
#pragma once

// A post written as a message in the compact shape of the v1.1 stream, so that whatever cuts
// fields out of v1.1 messages cuts the same bytes out of it:
//   {"created_at":"Wed Oct 10 20:19:24 +0000 2018","id":<id>,"id_str":"<id>","text":"<text>",
//    "source":"","truncated":false,"user":{"id":<author id>,"id_str":"<author id>",
//    "name":"<name>","screen_name":"<username>","location":null}}
// Strings are escaped as v1.1 escapes them (v11_escape.h), the text with HTML escaping.

#include <string>
#include <string_view>

namespace twitter {

// The parts of a post, each the raw content of a JSON string (still escaped, as v2 sent it).
struct V11PostParts {
    std::string_view id;
    std::string_view text;
    std::string_view createdAt;  // as v2 writes a time; null in the message when it is not one
    std::string_view authorId;   // empty: a user without members
    // The author's user, when it came with the post; without it the user has only its ids.
    bool hasAuthor = false;
    std::string_view authorName;
    std::string_view authorUsername;
};

// Appends the v1.1 message of the post to `out`.
void appendV11Message(std::string& out, const V11PostParts& post);

// "2018-10-10T20:19:24.000Z" as v1.1 writes a time: "Wed Oct 10 20:19:24 +0000 2018"; empty
// when the text is not such a time.
std::string v11Time(std::string_view iso);

}  // namespace twitter
