// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "twitter/api_error.h"

namespace twitter::test {

// Runs f, which must throw ApiError, and returns it.
inline ApiError apiErrorFrom(const std::function<void()>& f) {
    try {
        f();
    } catch (const ApiError& e) {
        return e;
    }
    ADD_FAILURE() << "no ApiError";
    return ApiError(ApiError::Kind::Parse, "none");
}

}  // namespace twitter::test
