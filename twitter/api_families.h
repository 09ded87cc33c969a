// SPDX-License-Identifier: Apache-2.0
#pragma once

// Which API each family of requests speaks: the stream and the REST calls each speak v1.1 until
// the service refuses it, then API v2 for the rest of the process. Any thread may ask and switch.

#include <atomic>
#include <string>

namespace twitter {

enum class ApiFamily { Stream, Rest };

class ApiFamilies {
  public:
    bool usesV2(ApiFamily family) const;
    // From now on `family` speaks v2; true for the call that made the switch.
    bool switchToV2(ApiFamily family);
    // The same, and the first call for a family writes switchLine on standard error.
    void switchToV2(ApiFamily family, const std::string& reason);

    // The service took a v1.1 connection of `family` in this process, so v1.1's own limits are
    // known to apply to it; until then the process cannot tell which API will serve it.
    void servedV11(ApiFamily family);
    bool knownToServeV11(ApiFamily family) const;

  private:
    struct Flags {
        std::atomic<bool> v2{false};
        std::atomic<bool> v11Served{false};
    };
    Flags& of(ApiFamily family) { return family == ApiFamily::Stream ? stream_ : rest_; }
    const Flags& of(ApiFamily family) const {
        return family == ApiFamily::Stream ? stream_ : rest_;
    }

    Flags stream_;
    Flags rest_;
};

// The line that says why `family` moved to v2 (`reason`: what the service answered, never a
// credential).
std::string switchLine(ApiFamily family, const std::string& reason);

}  // namespace twitter
