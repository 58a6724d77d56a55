/*
 * Computes RC4 through OpenSSL's EVP interface, with a new cipher context for every call. RC4 XORs
 * data with a keystream, so applying the function to its own output with the same key gives the
 * input back.
 */
#include "support/OpenSslRc4.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <stdexcept>

namespace pellora::test {

namespace {

// Takes two digits at a time, so "0aff" becomes the bytes 0x0a and 0xff. An odd last digit is
// dropped, and a pair such as "zz" makes std::stoi throw.
std::string bytesOfHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

}  // namespace

std::string openSslRc4(const std::string& hexKey, const std::string& data) {
    // Loaded once for the process; the default provider stays available beside it.
    static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading a provider explicitly turns off OpenSSL's automatic loading of the default one, so
    // other code in the process would lose its usual algorithms without this line.
    static OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
    (void)standard;
    if (legacy == nullptr) {
        throw std::runtime_error("OpenSSL's legacy provider is not available");
    }
    const std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(
        EVP_CIPHER_fetch(nullptr, "RC4", nullptr), EVP_CIPHER_free);
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  EVP_CIPHER_CTX_free);
    const std::string key = bytesOfHex(hexKey);
    // Initialized in two steps because the key length can be set only once the cipher is chosen,
    // and must be set before the key is read. A key of 10 hex digits is 5 bytes; with RC4's
    // default length, 16 bytes would be read from it.
    if (!cipher || !context ||
        EVP_EncryptInit_ex2(context.get(), cipher.get(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_key_length(context.get(), static_cast<int>(key.size())) != 1 ||
        EVP_EncryptInit_ex2(context.get(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                            nullptr, nullptr) != 1) {
        throw std::runtime_error("RC4 cannot be set up");
    }
    std::string out(data.size(), '\0');
    int length = 0;
    // A stream cipher returns as many bytes as it gets, so out needs no room for padding and no
    // final call follows.
    if (!data.empty() && EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(&out[0]), &length,
                                           reinterpret_cast<const unsigned char*>(data.data()),
                                           static_cast<int>(data.size())) != 1) {
        throw std::runtime_error("RC4 failed");
    }
    return out;
}

}  // namespace pellora::test
