// SPDX-License-Identifier: Apache-2.0
#include "twitter/connection/message_framer.h"

#include <cstring>

namespace twitter {

bool MessageFramer::feed(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p != end) {
        // memchr is the only pass over the bytes; a message that fits in one read is handed on
        // straight from the read buffer, and only one cut by a read boundary is copied.
        const auto* lf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (lf == nullptr) {
            pending_.append(p, end);
            return true;
        }
        const bool afterCr =
            lf != p ? lf[-1] == '\r' : !pending_.empty() && pending_.back() == '\r';
        if (!afterCr) {
            // A bare LF is part of the message, not its end.
            pending_.append(p, lf + 1);
            p = lf + 1;
            continue;
        }
        bool goOn = true;
        if (pending_.empty()) {
            goOn = deliver(std::string_view(p, static_cast<size_t>(lf - 1 - p)));
        } else {
            pending_.append(p, lf);
            pending_.pop_back();  // the CR
            goOn = deliver(pending_);
            pending_.clear();
        }
        if (!goOn) {
            pending_.clear();
            return false;
        }
        p = lf + 1;
    }
    return true;
}

bool MessageFramer::deliver(std::string_view message) {
    // Keep-alives are empty lines; the check stops at a message's first character.
    if (message.find_first_not_of(" \t") == std::string_view::npos)
        return true;
    return onMessage_(message);
}

}  // namespace twitter
