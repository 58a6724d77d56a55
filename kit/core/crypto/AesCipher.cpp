/*
 * Encrypts text with AES-256-ECB and returns it as URL-safe base64. Both public overloads only
 * settle the length of the plain text; the shared helper then derives the key, runs the OpenSSL
 * cipher and encodes the result. ECB takes no initialisation vector, so equal inputs give equal
 * output. An OpenSSL failure gives an empty string, not partial output.
 */
#include "core/crypto/AesCipher.h"

#include "core/crypto/Base64.h"
#include "core/crypto/FetchedAlgorithms.h"
#include "core/crypto/Md5Hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace pellora {

namespace {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

constexpr size_t kBlockSize = 16;
constexpr size_t kKeySize = 32;
// EVP_EncryptUpdate counts in int.
constexpr size_t kMaxChunk = 1u << 30;

std::string encryptBase64Url(const char* plain, size_t plainLength, const std::string& keySource) {
    // The key is made from the caller's text at every call and not kept.
    std::string key = md5Hex(keySource);
    // The hex text itself serves as the 32 key bytes; another size means that md5Hex() produced no
    // digest.
    if (key.size() != kKeySize) {
        return std::string();
    }
    // Room for the padding: 5 bytes need 16, and 16 bytes need 32 because a full block is added.
    std::string cipherText((plainLength / kBlockSize + 1) * kBlockSize, '\0');

    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    // OpenSSL's block padding is PKCS#7: 1 to 16 bytes, always added.
    bool ok = context && EVP_EncryptInit_ex(context.get(), fetchedAes256Ecb(), nullptr,
                                            reinterpret_cast<const unsigned char*>(key.data()), nullptr) == 1;
    // The context holds its own key schedule after initialisation, so the key text is wiped here,
    // whether or not that step succeeded.
    OPENSSL_cleanse(&key[0], key.size());
    size_t written = 0;
    // Empty plain text skips the loop, and the final step writes one block of padding.
    for (size_t done = 0; ok && done < plainLength;) {
        const size_t chunk = std::min(kMaxChunk, plainLength - done);
        int n = 0;
        ok = EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(&cipherText[written]), &n,
                               reinterpret_cast<const unsigned char*>(plain + done),
                               static_cast<int>(chunk)) == 1;
        // Update emits whole blocks and holds back the remainder, so written can lag behind done.
        written += static_cast<size_t>(n);
        done += chunk;
    }
    int last = 0;
    ok = ok && EVP_EncryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(&cipherText[written]),
                                   &last) == 1;
    if (!ok) {
        return std::string();
    }
    cipherText.resize(written + static_cast<size_t>(last));
    return base64UrlEncode(cipherText);
}

}  // namespace

std::string aesEncryptBase64Url(const char* plain, const std::string& keySource) {
    if (plain == nullptr) {
        return std::string();
    }
    return encryptBase64Url(plain, std::strlen(plain), keySource);
}

std::string aesEncryptBase64Url(const std::string& plain, const std::string& keySource) {
    return encryptBase64Url(plain.data(), plain.size(), keySource);
}

}  // namespace pellora
