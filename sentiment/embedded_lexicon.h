// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string_view>

namespace sentiment {

// The valence lexicon (third_party/vader/vader_lexicon.txt) as compiled into the program.
std::string_view embeddedLexicon() noexcept;

}  // namespace sentiment
