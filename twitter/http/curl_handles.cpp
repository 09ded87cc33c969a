// SPDX-License-Identifier: Apache-2.0
#include "twitter/http/curl_handles.h"

namespace twitter {

void ensureCurlGlobal() {
    static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (rc != CURLE_OK)
        throw std::runtime_error("curl_global_init failed");
}

}  // namespace twitter
