// SPDX-License-Identifier: Apache-2.0
// Reads texts, one per LF-terminated line, from standard input and prints the polarity of each
// with four decimals, one per line, in the same order.
#include <cstdio>
#include <string>
#include <string_view>

#include "sentiment/analyser.h"

namespace {

void score(std::string_view line, const sentiment::Analyser& analyser, std::string& out) {
    char number[32];
    const int length = std::snprintf(number, sizeof number, "%.4f\n", analyser.polarity(line));
    out.append(number, static_cast<std::size_t>(length));
}

}  // namespace

int main() {
    const sentiment::Analyser& analyser = sentiment::Analyser::shared();
    std::string pending;  // a line not yet ended by LF
    std::string out;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        std::string_view chunk(buffer, got);
        for (std::size_t end = chunk.find('\n'); end != std::string_view::npos;
             end = chunk.find('\n')) {
            if (pending.empty()) {
                score(chunk.substr(0, end), analyser, out);
            } else {
                pending.append(chunk.substr(0, end));
                score(pending, analyser, out);
                pending.clear();
            }
            chunk.remove_prefix(end + 1);
        }
        pending.append(chunk);
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    }
    // A last line without its LF still gets its score.
    if (!pending.empty()) {
        score(pending, analyser, out);
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return 0;
}
