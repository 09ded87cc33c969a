#pragma once

#include <string>
#include <string_view>

namespace sentiment {

// Turns text as the program receives it (cut from raw JSON: escapes left in, one trailing
// double quote) into the plain text the rules score, in `out` (replaced). JSON escapes become
// the characters they stand for, the HTML entities &amp; &lt; &gt; of tweet texts their
// characters, typographic apostrophes, quotes and ellipses their ASCII forms, Unicode spaces a
// blank, sentiment-bearing emoji their description words and other pictographs a blank.
// Malformed escapes and invalid UTF-8 pass through as bytes. Already plain text comes out as
// it went in, apart from the same character folding.
void normalizeText(std::string_view raw, std::string& out);

}  // namespace sentiment
