#pragma once

#include <memory>
#include <string>

class QTemporaryDir;

namespace pellora::test {

// An RSA key pair made at test time, playing the HTTP-DNS service's side of the answer cipher:
// the service enciphers a random AES-256 key for the public key and the list under that key.
class HttpDnsAnswerKey {
public:
    // The answer text as the service sends it: list and sign, both base64.
    struct Enciphered {
        std::string list;
        std::string sign;
    };

    explicit HttpDnsAnswerKey(int bits = 1024);
    ~HttpDnsAnswerKey();
    HttpDnsAnswerKey(const HttpDnsAnswerKey&) = delete;
    HttpDnsAnswerKey& operator=(const HttpDnsAnswerKey&) = delete;

    // The private key as PKCS#1 PEM text, and a file holding it.
    const std::string& privateKeyPem() const { return pem_; }
    const std::string& privateKeyFile() const { return file_; }

    // AES-256-CBC under a fresh random key of keyBytes bytes (the first 32 are the AES key, the
    // first 16 the initial vector), the key enciphered with RSA PKCS#1 v1.5. With padding false the
    // plain text (whole blocks only) is enciphered as it is, without PKCS#7 padding.
    Enciphered encipher(const std::string& plain, std::size_t keyBytes = 32, bool padding = true) const;
    // Only the key part: RSA PKCS#1 v1.5 of keyBlob, base64.
    std::string encipherKey(const std::string& keyBlob) const;

    static std::string base64(const std::string& bytes);

private:
    struct Key;
    std::unique_ptr<Key> key_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::string pem_;
    std::string file_;
};

}  // namespace pellora::test
