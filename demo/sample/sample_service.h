// SPDX-License-Identifier: Apache-2.0
#pragma once

// A sample of Twitter's service for pelloran-demo: real HTTP on 127.0.0.1 and a free port,
// started by the constructor and stopped by the destructor, answering as today's service does.
// It refuses API v1.1 (the filtered stream with its HTML 403, the REST calls with code 453) and
// serves API v2: the app-only bearer token, the filtered stream's rules and its connection, whose
// posts of our own match any rule at the pace's speed and meet the service's events now and
// then, the user lookup, a user's posts in pages, and the usage of this cycle (GET
// /2/usage/tweets), which grows with every post read. It checks every request's authorisation:
// OAuth 1.0a signatures, the Basic credentials and the bearer token.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "demo/answers/json_literal.h"
#include "demo/sample/pace.h"
#include "twitter/auth.h"

namespace sample {

class SampleService {
  public:
    // Throws std::runtime_error when it cannot listen on 127.0.0.1.
    explicit SampleService(Pace pace);
    ~SampleService();
    SampleService(const SampleService&) = delete;
    SampleService& operator=(const SampleService&) = delete;

    // "http://127.0.0.1:<port>", where both APIs answer.
    std::string baseUrl() const;

    // The credentials it takes: the demo's own, good nowhere else.
    static twitter::Auth credentials();

    // The texts of an account's timeline that a walk gets (up to the cap), newest first, as the
    // service holds them (& < > HTML-escaped); empty for a name it does not serve.
    std::vector<std::string> servedTimeline(std::string_view username) const;

    // The posts the stream has sent, and the project's usage of this cycle as the Usage API
    // says it.
    std::size_t streamedPosts() const;
    std::int64_t projectUsage() const;

    // How it writes a post's text, as recorded answers have it: the BMP raw, characters beyond
    // it as upper-case surrogate pairs, & < > HTML-escaped.
    static constexpr answers::V2TextStyle kTextStyle{true, false, true};

    // The usage of this cycle when the service starts.
    static constexpr std::int64_t kUsageAtStart = 12480;
    static constexpr std::int64_t kProjectCap = 2000000;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sample
