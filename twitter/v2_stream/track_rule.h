// SPDX-License-Identifier: Apache-2.0
#pragma once

// The v1.1 track phrase as a v2 filtered-stream rule, with the same meaning:
// - commas separate phrases, and a post matches when it matches any phrase: the phrases are
//   joined with OR (each phrase of several words in parentheses);
// - the words of one phrase (split at blanks) must all occur: v2 reads blanks as AND already;
// - a word that v2 would read as syntax (a leading '-' or '!', quotes, parentheses, a ':' of
//   an operator, a bare OR or AND, anything but letters, digits, '_' and a leading #, @ or $)
//   is written as a quoted string, with '"' and '\' escaped by a backslash;
// - empty phrases and blanks around phrases are dropped, as v1.1 drops them.

#include <string>
#include <string_view>

namespace twitter {

// The rule for a track phrase; empty when the phrase holds no word at all.
std::string trackRule(std::string_view track);

}  // namespace twitter
