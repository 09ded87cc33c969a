// SPDX-License-Identifier: Apache-2.0
#include "twitter/http/transfer.h"

namespace twitter {

void setUpTransfer(CURL* easy, const ServiceOptions& options) {
    setOption(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // libcurl copies string options, so the temporary is enough.
    setOption(easy, CURLOPT_USERAGENT, userAgent().c_str());
    setOption(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
        setOption(easy, CURLOPT_CAINFO, options.caFile.c_str());
    setOption(easy, CURLOPT_NOSIGNAL, 1L);  // timeouts without SIGALRM: we are not alone
    setOption(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    // Cleaning up a handle whose name lookup still runs would otherwise wait for getaddrinfo.
    setOption(easy, CURLOPT_QUICK_EXIT, 1L);
}

}  // namespace twitter
