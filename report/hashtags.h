// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace report {

// Calls `found` with each hashtag of a decoded tweet text (report/tweet_text.h), without its
// '#' and with ASCII letters in lower case, as the service matches them. A hashtag is a '#' at
// the text's start or after a character that cannot be part of one (nor an '&', which begins
// an entity), followed by letters, digits, marks and '_', not digits alone. Letters and marks
// beyond ASCII are every character but white space and the blocks of punctuation, symbols and
// pictographs. `scratch` holds the folded name during the call.
void forEachHashtag(std::string_view text, std::string& scratch,
                    const std::function<void(std::string_view)>& found);

}  // namespace report
