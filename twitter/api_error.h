// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdexcept>
#include <string>

namespace twitter {

// A failed request to the service. The kind says where it failed; an HTTP failure also carries
// the status and, when the body had one, the service's own error code and message, and says
// whether it is final because the app's paid usage is spent (answers/spent_usage.h): a caller that
// would wait and try again after a rate limit gives up on that one. A transport failure says
// whether the connection was lost (dropped or timed out) rather than never made.
class ApiError : public std::runtime_error {
  public:
    enum class Kind {
        Transport,  // no answer: DNS, connect, TLS, timeout, connection reset
        Http,       // an answer other than 200
        Parse,      // a 200 whose body was not what the service sends
    };

    ApiError(Kind kind, std::string what, long httpStatus = 0, int serviceCode = 0,
             std::string serviceMessage = {}, bool usageSpent = false, bool connectionLost = false)
        : std::runtime_error(std::move(what))
        , kind_(kind)
        , httpStatus_(httpStatus)
        , serviceCode_(serviceCode)
        , serviceMessage_(std::move(serviceMessage))
        , usageSpent_(usageSpent)
        , connectionLost_(connectionLost) {}

    Kind kind() const { return kind_; }
    long httpStatus() const { return httpStatus_; }
    int serviceCode() const { return serviceCode_; }
    const std::string& serviceMessage() const { return serviceMessage_; }
    // The monthly cap or the prepaid credits are spent: waiting cannot help.
    bool usageSpent() const { return usageSpent_; }
    // Transport: the connection dropped (reset, closed before or during the answer) or the
    // request timed out, so the same request asked again may well be answered. False for a name
    // that does not resolve, a refused connection or a peer that TLS does not trust.
    bool connectionLost() const { return connectionLost_; }

  private:
    Kind kind_;
    long httpStatus_;
    int serviceCode_;
    std::string serviceMessage_;
    bool usageSpent_;
    bool connectionLost_;
};

}  // namespace twitter
