// SPDX-License-Identifier: Apache-2.0
#pragma once

// A message of the v2 filtered stream, read and, when it carries a post, rewritten as the
// v1.1 stream would have sent it (v11_message.h).

#include <string>
#include <string_view>
#include <vector>

#include "twitter/answers/problem.h"

namespace twitter {

struct V2StreamMessage {
    enum class Kind {
        Post,      // v11Message holds it; matchingRules the ids of the rules it matched
        Problems,  // an "errors" message (an operational disconnect, say): not a post
        Other,     // anything else: not handed on
    };
    Kind kind = Kind::Other;
    std::string v11Message;
    std::string_view id;                          // the post's, within the raw message
    std::string_view authorId;                    // the author's, when the message carried its user
    std::vector<std::string_view> matchingRules;  // within the raw message: valid while it is
    std::vector<std::string_view> matchingTags;   // their tags, likewise
    bool listsRules = false;                      // the message had a matching_rules member
    std::vector<Problem> problems;
};

// Reads one message of GET /2/tweets/search/stream (without its line end) in one pass.
V2StreamMessage readV2StreamMessage(std::string_view raw);

}  // namespace twitter
