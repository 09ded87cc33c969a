// SPDX-License-Identifier: Apache-2.0
#include "demo/answers/v2_paging.h"

#include <charconv>

namespace answers {
namespace {

constexpr std::size_t kMaxResults = 100;
constexpr std::string_view kNext = "7140";
constexpr std::string_view kPrevious = "77qp";

std::string base36(std::size_t n) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        out.insert(out.begin(), kDigits[n % 36]);
        n /= 36;
    } while (n > 0);
    return out;
}

// The whole of `text` as a number in `base`, or false.
bool parse(std::string_view text, int base, std::size_t& out) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, out, base);
    return !text.empty() && error == std::errc() && at == end;
}

}  // namespace

PageRequest readPageRequest(std::string_view maxResults, std::string_view paginationToken) {
    PageRequest page;
    if (!maxResults.empty() &&
        (!parse(maxResults, 10, page.count) || page.count < 5 || page.count > kMaxResults)) {
        page.refusal = "max_results out of range.";
        return page;
    }
    if (!paginationToken.empty() &&
        (!paginationToken.starts_with(kNext) ||
         !parse(paginationToken.substr(kNext.size()), 36, page.first))) {
        page.refusal = "The pagination_token query parameter value is not valid.";
    }
    return page;
}

std::string nextPageToken(std::size_t offset) {
    return std::string(kNext) + base36(offset);
}

std::string previousPageToken(std::size_t offset) {
    return std::string(kPrevious) + base36(offset);
}

}  // namespace answers
