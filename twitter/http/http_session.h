// SPDX-License-Identifier: Apache-2.0
#pragma once

// Requests over one libcurl easy handle, so that successive requests reuse one connection.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "twitter/http/curl_handles.h"
#include "twitter/http/transfer.h"

namespace twitter {

struct HttpRequest {
    std::string method = "GET";  // GET or POST
    std::string url;             // with its query
    std::string authorization;   // the Authorization header's value; empty: none
    std::string contentType;     // of the body; empty: no body
    std::string body;
};

struct HttpAnswer {
    long status = 0;
    std::string body;
    std::string contentType;     // the answer's Content-Type, as sent
    std::string rateLimitReset;  // x-rate-limit-reset (Unix seconds), when sent
};

class HttpSession {
  public:
    // `cancelled`, when given, is asked while a request runs; once it holds the request ends
    // (as a transport failure) within about a second.
    HttpSession(ServiceOptions options, std::chrono::milliseconds requestTimeout,
                std::function<bool()> cancelled = {});
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Sends the request. Any answer is returned; no answer throws ApiError (Transport) naming
    // `endpoint`, marked connectionLost when the connection dropped or timed out.
    HttpAnswer send(const HttpRequest& request, std::string_view endpoint);

  private:
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* answer);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* answer);
    static int onProgress(void* session, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    std::function<bool()> cancelled_;
    // Declared before the handle, so they outlive it: curl keeps pointers to both.
    char errorText_[CURL_ERROR_SIZE] = {};
    CurlHeaders headers_;  // the current request's
    CurlEasy easy_;
};

}  // namespace twitter
