// SPDX-License-Identifier: Apache-2.0
#pragma once

// A message of the v2 filtered stream, read and, when it carries a post, rewritten in the
// compact shape of the v1.1 stream, so that whatever cuts fields out of v1.1 messages cuts the
// same bytes out of it:
//   {"created_at":"Wed Oct 10 20:19:24 +0000 2018","id":<id>,"id_str":"<id>","text":"<text>",
//    "source":"","truncated":false,"user":{"id":<author id>,"id_str":"<author id>",
//    "name":"<name>","screen_name":"<username>","location":null}}
// Strings are escaped as v1.1 escapes them: '"', '\' and '/' with a backslash, \n \r \t, other
// controls and every non-ASCII character as \uXXXX (lower-case hex, astral ones as a surrogate
// pair). The text is also HTML-escaped as v1.1's is (& < > as &amp; &lt; &gt;); a text that comes
// escaped already keeps its entities, so either reading of v2 gives the same bytes.

#include <string>
#include <string_view>
#include <vector>

#include "twitter/problem.h"

namespace twitter {

struct V2StreamMessage {
    enum class Kind {
        Post,      // v11Message holds it; matchingRules the ids of the rules it matched
        Problems,  // an "errors" message (an operational disconnect, say): not a post
        Other,     // anything else: not handed on
    };
    Kind kind = Kind::Other;
    std::string v11Message;
    std::vector<std::string_view> matchingRules;  // within the raw message: valid while it is
    std::vector<std::string_view> matchingTags;   // their tags, likewise
    bool listsRules = false;                      // the message had a matching_rules member
    std::vector<Problem> problems;
};

// Reads one message of GET /2/tweets/search/stream (without its line end) in one pass.
V2StreamMessage readV2StreamMessage(std::string_view raw);

// The content of a JSON string literal (between its quotes, still escaped, as v2 sent it),
// escaped again as v1.1 escapes it; `html` adds v1.1's HTML escaping of the text.
std::string v11Escaped(std::string_view rawContent, bool html);
void appendV11Escaped(std::string& out, std::string_view rawContent, bool html);

// "2018-10-10T20:19:24.000Z" as v1.1 writes a time: "Wed Oct 10 20:19:24 +0000 2018"; empty
// when the text is not such a time.
std::string v11Time(std::string_view iso);

}  // namespace twitter
