// SPDX-License-Identifier: Apache-2.0
#pragma once

// Move-only owners of every libcurl resource we use, so that no path can leak one.

#include <curl/curl.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace twitter {

// curl_global_init is not thread-safe and must run before any other libcurl call; the first
// handle made anywhere does it, once, through a function-local static.
void ensureCurlGlobal();

struct CurlEasyDeleter {
    void operator()(CURL* h) const noexcept { curl_easy_cleanup(h); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* m) const noexcept { curl_multi_cleanup(m); }
};
struct CurlSlistDeleter {
    void operator()(curl_slist* l) const noexcept { curl_slist_free_all(l); }
};

// One easy handle: one connection that curl keeps open between requests made with it.
class CurlEasy {
  public:
    CurlEasy() {
        ensureCurlGlobal();
        handle_.reset(curl_easy_init());
        if (!handle_)
            throw std::runtime_error("curl_easy_init failed");
    }
    CURL* get() const { return handle_.get(); }

  private:
    std::unique_ptr<CURL, CurlEasyDeleter> handle_;
};

// A multi handle, used where a transfer must be woken from another thread: curl_multi_poll waits
// on the sockets and curl_multi_wakeup (safe from any thread) ends that wait at once.
class CurlMulti {
  public:
    CurlMulti() {
        ensureCurlGlobal();
        handle_.reset(curl_multi_init());
        if (!handle_)
            throw std::runtime_error("curl_multi_init failed");
    }
    CURLM* get() const { return handle_.get(); }

  private:
    std::unique_ptr<CURLM, CurlMultiDeleter> handle_;
};

// An easy handle added to a multi handle for one transfer. libcurl needs it removed before
// either handle is cleaned up, so declare it after both.
class CurlMultiTransfer {
  public:
    CurlMultiTransfer(const CurlMulti& multi, const CurlEasy& easy)
        : multi_(multi.get()), easy_(easy.get()) {
        if (curl_multi_add_handle(multi_, easy_) != CURLM_OK)
            throw std::runtime_error("curl_multi_add_handle failed");
    }
    ~CurlMultiTransfer() { curl_multi_remove_handle(multi_, easy_); }
    CurlMultiTransfer(const CurlMultiTransfer&) = delete;
    CurlMultiTransfer& operator=(const CurlMultiTransfer&) = delete;

  private:
    CURLM* multi_;
    CURL* easy_;
};

// A header list for CURLOPT_HTTPHEADER; it must live until the transfer has ended.
class CurlHeaders {
  public:
    void add(const std::string& line) {
        curl_slist* next = curl_slist_append(list_.get(), line.c_str());
        if (next == nullptr)
            throw std::runtime_error("curl_slist_append failed");
        (void)list_.release();  // curl_slist_append extended the same list in place
        list_.reset(next);
    }
    curl_slist* get() const { return list_.get(); }

  private:
    std::unique_ptr<curl_slist, CurlSlistDeleter> list_;
};

// The User-Agent every request sends.
inline std::string userAgent() {
    return std::string("Pelloran/") + PELLORAN_VERSION;
}

}  // namespace twitter
