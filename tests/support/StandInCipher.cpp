/*
 * Encrypts and decrypts short texts with AES-256-ECB through OpenSSL and carries the cipher bytes
 * as URL-safe base64. One helper runs the cipher in both directions, so the two public calls share
 * the same key derivation and padding. Enciphering runs the cipher and then encodes; deciphering
 * decodes first and stops at the first step that fails. Nothing is kept between calls.
 */
#include "support/StandInCipher.h"

#include <openssl/evp.h>

#include <memory>

#include "support/SignatureCheck.h"

namespace pellora::test {

namespace {

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// The 32 hex characters are used as the key bytes themselves, not the 16 bytes they spell, which
// gives the 256 bits the cipher needs.
std::string keyOf(const std::string& secret) {
    return SignatureCheck::md5Hex(secret);
}

// encrypt 1, decrypt 0; false on any failure (a wrong padding included).
bool run(int encrypt, const std::string& secret, const std::string& in, std::string& out) {
    const std::string key = keyOf(secret);
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context || key.size() != 32 ||
        EVP_CipherInit_ex(context.get(), EVP_aes_256_ecb(), nullptr,
                          reinterpret_cast<const unsigned char*>(key.data()), nullptr, encrypt) != 1) {
        return false;
    }
    // Padding adds up to one block of 16 bytes, so 16 bytes in give 32 out. The spare room also
    // keeps &out[0] usable for empty input.
    out.assign(in.size() + 32, '\0');
    int written = 0;
    int last = 0;
    auto* target = reinterpret_cast<unsigned char*>(&out[0]);
    if (EVP_CipherUpdate(context.get(), target, &written, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), target + written, &last) != 1) {
        return false;
    }
    out.resize(static_cast<size_t>(written + last));
    return true;
}

std::string base64Url(const std::string& bytes) {
    // EVP_EncodeBlock writes 4 characters per started group of 3 bytes plus a NUL: 16 bytes need 4
    // * 6 + 1 = 25. The count it returns leaves the NUL out, so the resize below drops it.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(n));
    for (char& c : text) {
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    }
    return text;
}

bool fromBase64Url(std::string text, std::string& bytes) {
    if (text.empty() || text.size() % 4 != 0) {
        return false;
    }
    for (char& c : text) {
        if (c == '+' || c == '/') {
            return false;  // the standard alphabet is not what the client sends
        }
        c = c == '-' ? '+' : c == '_' ? '/' : c;
    }
    bytes.assign(text.size(), '\0');
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&bytes[0]),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) {
        return false;
    }
    // EVP_DecodeBlock counts the bytes that the padding stands for.
    size_t padding = 0;
    // One cipher block shows the need: 24 characters ending in "==" decode to 18 bytes, and taking
    // off 2 leaves the 16 real ones.
    while (padding < 2 && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    bytes.resize(static_cast<size_t>(n) - padding);
    return true;
}

}  // namespace

// An empty result means failure: padding turns even an empty plain text into one block, which is
// 24 characters.
std::string StandInCipher::encipher(const std::string& plain, const std::string& secret) {
    std::string cipherText;
    return run(1, secret, plain, cipherText) ? base64Url(cipherText) : std::string();
}

bool StandInCipher::decipher(const std::string& text, const std::string& secret, std::string& plain) {
    std::string cipherText;
    // When only the last step fails, plain may already have been overwritten, so its content
    // counts only after true.
    return fromBase64Url(text, cipherText) && cipherText.size() % 16 == 0 && !cipherText.empty() &&
           run(0, secret, cipherText, plain);
}

}  // namespace pellora::test
