// SPDX-License-Identifier: Apache-2.0
#include "records/record_format.h"

namespace pelloran {

std::string linkToTweet(std::string_view user, std::string_view status_id) {
    std::string link;
    link.reserve(kLinkBase.size() + user.size() + 8 + status_id.size());
    link.append(kLinkBase).append(user).append("/status/").append(status_id);
    return link;
}

}  // namespace pelloran
