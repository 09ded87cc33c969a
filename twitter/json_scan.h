#pragma once

// Just enough JSON scanning to take a timeline page apart without decoding it. A strict parser
// rejects a whole page for one bad string (a lone surrogate escape in one status), so the page is
// split into its elements' raw texts here, and each element's id_str is read from the raw text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twitter {

// The raw texts of the elements of a top-level JSON array, in order, without the white space
// around them. Throws std::invalid_argument when the text is not an array or is cut short.
std::vector<std::string_view> splitJsonArray(std::string_view array);

// The raw (still escaped) value of the string member `key` of a JSON object's top level, or
// nothing when the object has no such member or it is not a string.
std::optional<std::string_view> topLevelStringMember(std::string_view object, std::string_view key);

// The JSON text with every \u escape of a lone UTF-16 surrogate replaced by \ufffd; escapes of
// proper surrogate pairs and everything else stay as they are.
std::string replaceLoneSurrogates(std::string_view json);

}  // namespace twitter
