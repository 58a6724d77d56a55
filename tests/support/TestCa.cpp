/*
 * Builds a small certificate authority with OpenSSL and writes its certificates and the server
 * keys as PEM files into a temporary folder. The constructor makes the CA key and certificate
 * first, then gets the default server certificate through issue(), the same path a test takes for
 * further ones. The CA key stays in memory, so signing works only through the living object. The
 * helpers report failure through check(), which throws, and smart pointers free the OpenSSL
 * objects on the way out.
 */
#include "support/TestCa.h"

#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace pellora::test {

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertPtr = std::unique_ptr<X509, CertDeleter>;

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("test CA: ") + what + " failed");
    }
}

KeyPtr newKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

// Needs a cert whose public key is already set, because "hash" is computed from that key. "keyid"
// reads the issuer's own subject key identifier, so the issuer must be finished before it signs
// others.
void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "certificate extension");
    const int added = X509_add_ext(cert, extension, -1);
    // X509_add_ext stores a copy, so ours is freed in either case, and before the check that may
    // throw.
    X509_EXTENSION_free(extension);
    check(added == 1, "adding an extension");
}

// issuer null: a self-signed CA certificate.
CertPtr makeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey,
                        const std::string& subjectAltName, long serial) {
    CertPtr cert(X509_new());
    check(cert != nullptr, "X509_new");
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago, so a peer whose clock runs slightly behind still accepts it, until
    // 30 days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("pellora tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // A self-signed certificate takes its issuer name from itself, which is why the subject
    // entries have to be filled in before this.
    X509* signer = issuer != nullptr ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (issuer == nullptr) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid");
        if (!subjectAltName.empty()) {
            addExtension(cert.get(), signer, NID_subject_alt_name, subjectAltName);
        }
    }
    // Signing comes last because the signature covers all the fields and extensions above.
    // X509_sign returns the signature's size, or 0 on failure.
    check(X509_sign(cert.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return cert;
}

void writeCertificate(const std::string& path, X509* cert) {
    FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr, "opening a certificate file");
    const int written = PEM_write_X509(file, cert);
    std::fclose(file);
    check(written == 1, "writing a certificate");
}

void writeKey(const std::string& path, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr, "opening a key file");
    // No cipher and no passphrase: the key is written unencrypted, so a server can load it without
    // a prompt.
    const int written = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
    check(written == 1, "writing a key");
}

// Gives OpenSSL's list syntax: "localhost" and "::1" become "DNS:localhost,IP:::1". Two empty
// lists give an empty text, and makeCertificate then leaves the extension out.
std::string subjectAltName(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ips) {
    std::string text;
    for (const auto& name : dnsNames) {
        text += (text.empty() ? "DNS:" : ",DNS:") + name;
    }
    for (const auto& ip : ips) {
        text += (text.empty() ? "IP:" : ",IP:") + ip;
    }
    return text;
}

}  // namespace

struct TestCa::Keys {
    KeyPtr caKey;
    CertPtr caCert;
    // Atomic, so that concurrent issue() calls get different serials and therefore different file
    // names.
    mutable std::atomic<long> nextSerial{2};
};

const TestCa& TestCa::instance() {
    // If the constructor throws, the static stays uninitialised and the next call tries again.
    static const TestCa ca;
    return ca;
}

TestCa::TestCa() : folder_(std::make_unique<QTemporaryDir>()), keys_(std::make_unique<Keys>()) {
    check(folder_->isValid(), "creating the temporary folder");
    keys_->caKey = newKey();
    keys_->caCert = makeCertificate(keys_->caKey.get(), "pellora test CA", nullptr, nullptr, "",
                                    static_cast<long>(std::time(nullptr)));
    caFile_ = folder_->filePath("ca.crt").toStdString();
    writeCertificate(caFile_, keys_->caCert.get());

    std::vector<std::string> ips;
    for (int i = 1; i <= 9; ++i) {
        ips.push_back("127.0.0." + std::to_string(i));
    }
    ips.push_back("::1");
    // Has to come last: issue() uses the folder, the CA key and the CA certificate.
    std::tie(certFile_, keyFile_) = issue({"localhost", "*.pellora.test", "pellora.test"}, ips);
}

// Defined here because unique_ptr needs the complete QTemporaryDir and Keys, which the header only
// declares.
TestCa::~TestCa() = default;

std::pair<std::string, std::string> TestCa::issue(const std::vector<std::string>& dnsNames,
                                                  const std::vector<std::string>& ips) const {
    // The serial also names the files: the constructor's own call takes 2 and writes server-2.crt
    // and server-2.key.
    const long serial = keys_->nextSerial++;
    KeyPtr key = newKey();
    const std::string commonName = dnsNames.empty() ? std::string("pellora test server") : dnsNames.front();
    CertPtr cert = makeCertificate(key.get(), commonName, keys_->caCert.get(), keys_->caKey.get(),
                                   subjectAltName(dnsNames, ips), serial);
    const std::string stem = folder_->filePath(QString("server-%1").arg(serial)).toStdString();
    writeCertificate(stem + ".crt", cert.get());
    writeKey(stem + ".key", key.get());
    return {stem + ".crt", stem + ".key"};
}

}  // namespace pellora::test
