#include "twitter/http_session.h"

#include <stdexcept>

#include "twitter/service_error.h"

namespace twitter {
namespace {

template <typename Value>
void setOption(CURL* easy, CURLoption option, Value value) {
    if (curl_easy_setopt(easy, option, value) != CURLE_OK)
        throw std::runtime_error("curl_easy_setopt failed for option " + std::to_string(option));
}

}  // namespace

HttpSession::HttpSession(Signer signer, HttpSessionOptions options)
    : signer_(std::move(signer)), options_(std::move(options)), agent_(userAgent()) {
    CURL* h = easy_.get();
    setOption(h, CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(h, CURLOPT_HTTPGET, 1L);
    setOption(h, CURLOPT_USERAGENT, agent_.c_str());
    setOption(h, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty())
        setOption(h, CURLOPT_CAINFO, options_.caFile.c_str());
    setOption(h, CURLOPT_NOSIGNAL,
              1L);  // timeouts without SIGALRM: we are not alone in the process
    setOption(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
    setOption(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.requestTimeout.count()));
    setOption(h, CURLOPT_ACCEPT_ENCODING, "");  // whatever curl can decode; pages are large
    setOption(h, CURLOPT_ERRORBUFFER, errorText_);
    setOption(h, CURLOPT_WRITEFUNCTION, &HttpSession::onBody);
}

std::size_t HttpSession::onBody(char* data, std::size_t size, std::size_t count, void* answer) {
    static_cast<HttpAnswer*>(answer)->body.append(data, size * count);
    return size * count;
}

HttpAnswer HttpSession::get(const std::string& url, std::string_view endpoint) {
    CurlHeaders headers;
    headers.add("Authorization: " + signer_.header("GET", url));
    headers_ = std::move(headers);

    HttpAnswer answer;
    CURL* h = easy_.get();
    setOption(h, CURLOPT_URL, url.c_str());
    setOption(h, CURLOPT_HTTPHEADER, headers_.get());
    setOption(h, CURLOPT_WRITEDATA, &answer);
    errorText_[0] = '\0';
    const CURLcode rc = curl_easy_perform(h);
    setOption(h, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
    if (rc != CURLE_OK) {
        const std::string detail = errorText_[0] != '\0' ? errorText_ : curl_easy_strerror(rc);
        throw transportError(endpoint, detail);
    }
    if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status) != CURLE_OK)
        throw transportError(endpoint, "no HTTP status");
    return answer;
}

}  // namespace twitter
