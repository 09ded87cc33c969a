// SPDX-License-Identifier: Apache-2.0
#pragma once

// What every transfer to the service shares, the REST session's and the stream's alike: whom to
// trust, how long to wait for a connection, who we say we are. Configured in one place so that the
// two cannot drift apart.

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "twitter/curl_handles.h"

namespace twitter {

class ServiceContext;

// The options both kinds of client take; StreamOptions and RestOptions extend them.
struct ServiceOptions {
    // Extra CA file to trust (tests with a self-signed loopback server); empty: the system store.
    std::string caFile;
    // How long a connection (DNS, TCP and TLS) may take before the attempt counts as failed.
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(10);
    // Where API v2 answers, for when the service refuses v1.1.
    std::string v2BaseUrl = "https://api.x.com";
    // Which API each family speaks, the bearer token and the shared v2 stream; empty: the
    // process's own (ServiceContext::process()). Tests give each case a fresh one.
    std::shared_ptr<ServiceContext> context;
};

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
