// SPDX-License-Identifier: Apache-2.0
#pragma once

// JSON string content escaped as the v1.1 API escapes it: '"', '\' and '/' with a backslash,
// \n \r \t, other controls and every non-ASCII character as \uXXXX (lower-case hex, astral ones
// as a surrogate pair). A text is also HTML-escaped as v1.1's is (& < > as &amp; &lt; &gt;); a
// text that comes escaped already keeps its entities, so either reading of v2 gives the same
// bytes.

#include <string>
#include <string_view>

namespace twitter {

// The content of a JSON string literal (between its quotes, still escaped, as v2 sent it, read
// as textio/json_text.h reads it), escaped again as v1.1 escapes it; `html` adds v1.1's HTML
// escaping of the text, judged on the decoded text. Malformed UTF-8 becomes U+FFFD; a lone
// surrogate escape stays one.
std::string v11Escaped(std::string_view rawContent, bool html);
void appendV11Escaped(std::string& out, std::string_view rawContent, bool html);

}  // namespace twitter
