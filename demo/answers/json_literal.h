// SPDX-License-Identifier: Apache-2.0
#pragma once

// JSON string literals as the service writes them: v1.1's, and the few ways v2 writes a post's
// text. A post's text is given as the service holds it, with & < > HTML-escaped (&amp; &lt; &gt;),
// as both APIs send it.

#include <string>
#include <string_view>

namespace answers {

// The v1.1 literal (with its quotes) for UTF-8 text: compact, non-ASCII as \uXXXX escapes
// (surrogate pairs beyond the BMP), '/' as "\/", '<' and '>' as \u003c and \u003e. Throws
// std::invalid_argument when the text is not UTF-8.
std::string jsonString(std::string_view utf8);

// How v2 writes a post's text.
struct V2TextStyle {
    bool htmlEscaped = true;    // & < > stay &amp; &lt; &gt;; false: written as the characters
    bool asciiEscaped = false;  // non-ASCII as \uXXXX; false: raw UTF-8
    // As recorded answers write texts: the BMP as raw UTF-8, characters beyond it as upper-case
    // surrogate pairs (\uD83D\uDE00). Wins over asciiEscaped.
    bool astralEscaped = false;
};

// The literal (with its quotes) of a post's text as v2 writes it in `style`; '/' is never
// escaped.
std::string v2String(std::string_view heldText, const V2TextStyle& style);

// The literal of any other v2 text (a name, a tag, a problem's words): '"', '\' and control
// characters escaped, everything else as it is.
std::string plainString(std::string_view utf8);

// A text as the service holds it in a post: & < > as &amp; &lt; &gt;.
std::string htmlEscaped(std::string_view plain);

}  // namespace answers
