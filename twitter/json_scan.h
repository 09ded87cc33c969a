#pragma once

// Just enough JSON scanning to take a timeline page apart without decoding it. A strict parser
// rejects a whole page for one bad string (a lone surrogate escape in one status), so the page is
// split into its elements' raw texts here, and each element's id_str is read from the raw text.

#include <functional>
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

// Calls f(name, rawValue) for each member at the top level of a JSON object, in order; the name
// is still escaped and the value is its raw text (a string keeps its quotes). Returns false when
// the text is not a complete object; members before the fault have been seen then.
bool forEachMember(std::string_view object,
                   const std::function<void(std::string_view name, std::string_view value)>& f);

// The value of the \uXXXX escape at s[i] (s[i] is the backslash), or -1 when there is none.
int unicodeEscapeAt(std::string_view s, std::size_t i);

// The JSON text with every \u escape of a lone UTF-16 surrogate replaced by \ufffd; escapes of
// proper surrogate pairs and everything else stay as they are.
std::string replaceLoneSurrogates(std::string_view json);

}  // namespace twitter
