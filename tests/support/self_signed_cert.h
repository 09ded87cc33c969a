// SPDX-License-Identifier: Apache-2.0
#pragma once

// A throw-away certificate for the fake's HTTPS mode: an EC key and a self-signed CA certificate,
// made at run time so no key ever sits in the repository.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace fake {

struct EvpPkeyFree {
    void operator()(EVP_PKEY* k) const noexcept { EVP_PKEY_free(k); }
};
struct X509Free {
    void operator()(X509* x) const noexcept { X509_free(x); }
};

struct SelfSignedCert {
    std::unique_ptr<EVP_PKEY, EvpPkeyFree> key;
    std::unique_ptr<X509, X509Free> cert;
    std::string pem;  // the certificate, PEM, for a client's CA file
};

// subjectAltNames in OpenSSL's form, e.g. "IP:127.0.0.1,DNS:localhost".
SelfSignedCert makeSelfSignedCert(const std::string& subjectAltNames);

}  // namespace fake
