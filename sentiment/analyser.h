// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <string_view>

namespace sentiment {

// Rule-based polarity of short English social-media text: a lexicon with the rules of Hutto
// and Gilbert (2014). Immutable after construction, so one instance serves every thread.
class Analyser {
  public:
    Analyser();  // parses the lexicon embedded in the program
    ~Analyser();
    Analyser(const Analyser&) = delete;
    Analyser& operator=(const Analyser&) = delete;

    // Compound polarity in [-1, 1]; exactly 0 when no sentiment is found. Accepts any bytes,
    // including text cut from raw JSON (escapes left in, a trailing double quote).
    double polarity(std::string_view text) const noexcept;

    // The process's one analyser, built on first use.
    static const Analyser& shared();

  private:
    struct Lexicon;
    std::unique_ptr<const Lexicon> lexicon_;
};

}  // namespace sentiment
