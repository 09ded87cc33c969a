#pragma once

// Signed GET requests over one libcurl easy handle, so that successive requests reuse one
// connection. TLS peer and host verification are always on.

#include <chrono>
#include <string>
#include <string_view>

#include "twitter/curl_handles.h"
#include "twitter/oauth.h"

namespace twitter {

struct HttpAnswer {
    long status = 0;
    std::string body;
};

struct HttpSessionOptions {
    std::string caFile;  // extra CA file to trust; empty: the system store
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds requestTimeout{30000};
};

class HttpSession {
  public:
    HttpSession(Signer signer, HttpSessionOptions options);
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // GET url (with its query), signed with a fresh nonce. Any answer is returned; no answer
    // throws ApiError (Transport) naming `endpoint`.
    HttpAnswer get(const std::string& url, std::string_view endpoint);

  private:
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* answer);

    Signer signer_;
    HttpSessionOptions options_;
    std::string agent_;
    // Declared before the handle, so they outlive it: curl keeps pointers to both.
    char errorText_[CURL_ERROR_SIZE] = {};
    CurlHeaders headers_;  // the current request's
    CurlEasy easy_;
};

}  // namespace twitter
