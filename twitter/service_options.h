// SPDX-License-Identifier: Apache-2.0
#pragma once

// The options every client of the service takes, the REST client's and the stream's alike: whom
// to trust, how long to wait for a connection, where API v2 answers, and the process's knowledge
// of the service. StreamOptions and RestOptions extend them.

#include <chrono>
#include <memory>
#include <string>

namespace twitter {

class ServiceContext;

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

}  // namespace twitter
