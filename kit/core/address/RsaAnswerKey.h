#pragma once

#include <memory>
#include <string>

struct evp_pkey_st;

namespace pellora {

// The RSA private key that deciphers HTTP-DNS answers, parsed from its PEM text once and kept for
// the answers that follow.
class RsaAnswerKey {
public:
    // The key of pem: the same object for as long as the same text is asked for; null when pem
    // holds no RSA private key (an enciphered key file counts as none: no passphrase is asked for).
    static std::shared_ptr<const RsaAnswerKey> fromPem(const std::string& pem);

    // RSA PKCS#1 v1.5 decryption of blob; false when it fails.
    bool decrypt(const std::string& blob, std::string& out) const;

    ~RsaAnswerKey();
    RsaAnswerKey(const RsaAnswerKey&) = delete;
    RsaAnswerKey& operator=(const RsaAnswerKey&) = delete;

private:
    explicit RsaAnswerKey(evp_pkey_st* key);

    evp_pkey_st* key_;
};

}  // namespace pellora
