// SPDX-License-Identifier: Apache-2.0
#include "twitter/http/request_retry.h"

#include "twitter/connection/stream_connection.h"

namespace twitter {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kFirstWait{1'000};

bool worthAskingAgain(const ApiError& failure) {
    if (failure.usageSpent())
        return false;
    switch (failure.kind()) {
        case ApiError::Kind::Http:
            return failure.httpStatus() >= 500 && failure.httpStatus() <= 599;
        case ApiError::Kind::Transport:
            return failure.connectionLost();
        case ApiError::Kind::Parse:
            break;
    }
    return false;
}

}  // namespace

std::optional<milliseconds> retryWait(const ApiError& failure, int failedTries) {
    if (failedTries < 1 || failedTries > kMoreTries || !worthAskingAgain(failure))
        return std::nullopt;
    return kFirstWait * (1 << (failedTries - 1));
}

std::string retryLine(const ApiError& failure, milliseconds wait) {
    return "twitter: " + std::string(failure.what()) + "; trying again in " + describeWait(wait);
}

}  // namespace twitter
