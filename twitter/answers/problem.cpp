// SPDX-License-Identifier: Apache-2.0
#include "twitter/answers/problem.h"

namespace twitter {

bool Problem::is(std::string_view name) const {
    return type.size() > name.size() && std::string_view(type).ends_with(name) &&
           type[type.size() - name.size() - 1] == '/';
}

std::string Problem::readable() const {
    if (title.empty())
        return detail;
    if (detail.empty() || detail == title)
        return title;
    return title + ": " + detail;
}

}  // namespace twitter
