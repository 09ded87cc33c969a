// SPDX-License-Identifier: Apache-2.0
#pragma once

// How the service pages GET /2/users/<id>/tweets: max_results from 5 to 100 (10 when not given),
// and a pagination_token that is opaque to the client (here an offset in a notation of our
// own).

#include <cstddef>
#include <string>
#include <string_view>

namespace answers {

struct PageRequest {
    std::size_t first = 0;  // the offset of the page's first post, newest first
    std::size_t count = 10;
    std::string refusal;  // the detail of the 400 that a bad request gets; empty when it is good
};

// The page that max_results and pagination_token (each "" when not given) ask for.
PageRequest readPageRequest(std::string_view maxResults, std::string_view paginationToken);

// The next_token of a page that ends before `offset`, and the previous_token of the empty page
// past a timeline's end at `offset`.
std::string nextPageToken(std::size_t offset);
std::string previousPageToken(std::size_t offset);

}  // namespace answers
