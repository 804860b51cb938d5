#include "tests/peers/TestCertificates.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Corvel::Peers {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

KeyPtr NewKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key generation failed");
    return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Check(ext != nullptr, "bad extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

CertPtr NewCertificate(EVP_PKEY* key, const std::string& commonName) {
    CertPtr cert(X509_new());
    Check(cert != nullptr, "X509_new failed");
    X509_set_version(cert.get(), 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2 * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    return cert;
}

std::string CertPem(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return out;
}

std::string KeyPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return out;
}

bool IsIpAddress(const std::string& text) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

}  // namespace

struct TestCertificateAuthority::State {
    KeyPtr key;
    CertPtr cert;
    std::vector<std::string> files;
};

TestCertificateAuthority::TestCertificateAuthority(const std::string& commonName) : state_(std::make_unique<State>()) {
    state_->key = NewKey();
    state_->cert = NewCertificate(state_->key.get(), commonName);
    X509* ca = state_->cert.get();
    X509_set_issuer_name(ca, X509_get_subject_name(ca));
    AddExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(ca, ca, NID_subject_key_identifier, "hash");
    Check(X509_sign(ca, state_->key.get(), EVP_sha256()) > 0, "CA signing failed");
}

TestCertificateAuthority::~TestCertificateAuthority() {
    for (const auto& file : state_->files) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
}

std::string TestCertificateAuthority::CertificatePem() const { return CertPem(state_->cert.get()); }

IssuedCertificate TestCertificateAuthority::Issue(const std::vector<std::string>& names) const {
    KeyPtr key = NewKey();
    CertPtr cert = NewCertificate(key.get(), names.empty() ? std::string("server") : names.front());
    X509* ca = state_->cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(ca));
    AddExtension(cert.get(), ca, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), ca, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert.get(), ca, NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), ca, NID_authority_key_identifier, "keyid:always");
    if (!names.empty()) {
        std::string san;
        for (const auto& name : names) {
            if (!san.empty()) san += ",";
            san += (IsIpAddress(name) ? "IP:" : "DNS:") + name;
        }
        AddExtension(cert.get(), ca, NID_subject_alt_name, san);
    }
    Check(X509_sign(cert.get(), state_->key.get(), EVP_sha256()) > 0, "certificate signing failed");
    return IssuedCertificate{CertPem(cert.get()), KeyPem(key.get())};
}

std::string TestCertificateAuthority::WriteCertificateFile() {
    static std::atomic<int> counter{0};
    auto path = std::filesystem::temp_directory_path() /
                ("corvel-test-ca-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".pem");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << CertificatePem();
    out.close();
    Check(static_cast<bool>(out), "could not write the CA file");
    state_->files.push_back(path.string());
    return path.string();
}

}  // namespace Corvel::Peers
