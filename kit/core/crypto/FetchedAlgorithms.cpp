#include "core/crypto/FetchedAlgorithms.h"

#include <openssl/evp.h>

namespace pellora {

// Kept until exit: digests and ciphers may still run while static objects are torn down.
const EVP_MD* fetchedMd5() {
    static const EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md5;
}

const EVP_MD* fetchedSha1() {
    static const EVP_MD* sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    return sha1;
}

const EVP_CIPHER* fetchedAes256Ecb() {
    static const EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
    return cipher;
}

const EVP_CIPHER* fetchedAes256Cbc() {
    static const EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return cipher;
}

}  // namespace pellora
