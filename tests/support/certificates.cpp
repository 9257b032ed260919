/*
 * Builds a key and a certificate in memory with OpenSSL and hands them to a new httplib TLS
 * server. The server is returned without routes and not yet listening; both are left to the
 * caller.
 */
#include "support/certificates.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace testsupport {

namespace {

constexpr long day = 24 * 60 * 60;

struct KeyAndCertificate
{
    // A function pointer used as deleter has no usable default, so the free function is named
    // beside the null pointer.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, &EVP_PKEY_free};
    std::unique_ptr<X509, decltype(&X509_free)> certificate{nullptr, &X509_free};
};

KeyAndCertificate self_signed(const QString &host, bool expired)
{
    KeyAndCertificate made;
    made.key.reset(EVP_EC_gen("P-256"));
    made.certificate.reset(X509_new());
    X509 *certificate = made.certificate.get();
    // X.509 numbers its versions from zero: 2 means v3, which the extension added below needs.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), expired ? 2 : 1);
    // Offsets are in seconds from now. The valid certificate runs from 1 day ago to 30 days ahead,
    // the expired one from 30 days ago to 1 day ago.
    X509_gmtime_adj(X509_getm_notBefore(certificate), expired ? -30 * day : -day);
    X509_gmtime_adj(X509_getm_notAfter(certificate), expired ? -day : 30 * day);
    X509_set_pubkey(certificate, made.key.get());
    X509_NAME *name = X509_get_subject_name(certificate);
    const QByteArray common_name = host.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(common_name.constData()),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("Tarnel Tests"), -1,
                               -1, 0);
    // The name is copied, so both entries must be in it by now.
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const QByteArray names = "DNS:" + common_name;
    if (X509_EXTENSION *alternative = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, names.constData())) {
        // The certificate takes a copy, so the extension is still ours to free.
        X509_add_ext(certificate, alternative, -1);
        X509_EXTENSION_free(alternative);
    }
    // Signing comes last because the signature covers everything set above.
    X509_sign(certificate, made.key.get(), EVP_sha256());
    return made;
}

}  // namespace

std::unique_ptr<httplib::Server> untrusted_https_server(const QString &host, bool expired)
{
    const KeyAndCertificate made = self_signed(host, expired);
    // The server's TLS context keeps references of its own.
    return std::make_unique<httplib::SSLServer>(made.certificate.get(), made.key.get());
}

}  // namespace testsupport
