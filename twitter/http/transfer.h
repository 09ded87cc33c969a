// SPDX-License-Identifier: Apache-2.0
#pragma once

// What every transfer to the service shares, the REST session's and the stream's alike: whom to
// trust, how long to wait for a connection, who we say we are. Configured in one place so that the
// two cannot drift apart.

#include <stdexcept>
#include <string>

#include "twitter/http/curl_handles.h"
#include "twitter/service_options.h"

namespace twitter {

template <typename Value>
void setOption(CURL* easy, CURLoption option, Value value) {
    if (curl_easy_setopt(easy, option, value) != CURLE_OK)
        throw std::runtime_error("curl_easy_setopt failed for option " + std::to_string(option));
}

// Sets what every transfer needs: HTTP(S) only, our User-Agent, TLS peer and host verification
// (always on), the CA option, timeouts without signals, the connect timeout, and no waiting for
// a resolver thread when the handle goes (a stream that is told to stop must not hang on DNS).
void setUpTransfer(CURL* easy, const ServiceOptions& options);

}  // namespace twitter
