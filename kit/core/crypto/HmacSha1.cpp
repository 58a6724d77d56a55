/*
 * Computes a keyed SHA-1 digest in one OpenSSL call and returns the raw bytes, not hex.
 */
#include "core/crypto/HmacSha1.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "core/crypto/FetchedAlgorithms.h"

namespace pellora {

std::string hmacSha1(const std::string& key, const std::string& data) {
    // Sized for OpenSSL's largest digest; length receives the count actually written.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const unsigned char* result =
        HMAC(fetchedSha1(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length);
    if (result == nullptr) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace pellora
