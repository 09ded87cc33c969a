// SPDX-License-Identifier: Apache-2.0
#include "tests/support/self_signed_cert.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace fake {
namespace {

struct BioFree {
    void operator()(BIO* b) const noexcept { BIO_free(b); }
};
struct ExtFree {
    void operator()(X509_EXTENSION* e) const noexcept { X509_EXTENSION_free(e); }
};

void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("fake certificate: ") + what);
}

void addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, ExtFree> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    check(ext != nullptr, "extension");
    check(X509_add_ext(cert, ext.get(), -1) == 1, "add extension");
}

}  // namespace

SelfSignedCert makeSelfSignedCert(const std::string& subjectAltNames) {
    SelfSignedCert out;
    out.key.reset(EVP_EC_gen("P-256"));
    check(out.key != nullptr, "key");

    out.cert.reset(X509_new());
    check(out.cert != nullptr, "X509_new");
    X509* cert = out.cert.get();
    check(X509_set_version(cert, 2) == 1, "version");
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24L * 3600);
    check(X509_set_pubkey(cert, out.key.get()) == 1, "public key");
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Pelloran test service"), -1,
                               -1, 0);
    check(X509_set_issuer_name(cert, name) == 1, "issuer");
    addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(cert, NID_subject_alt_name, subjectAltNames.c_str());
    addExtension(cert, NID_subject_key_identifier, "hash");
    check(X509_sign(cert, out.key.get(), EVP_sha256()) > 0, "sign");

    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    check(bio != nullptr && PEM_write_bio_X509(bio.get(), cert) == 1, "PEM");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    out.pem.assign(data, static_cast<std::size_t>(size));
    return out;
}

}  // namespace fake
