// Deciphering an HTTP-DNS answer, which arrives over plain HTTP. The first byte picks the mode:
// even, the rest is "<list>\n<sign>" as the answer carries them; odd, the second byte gives the
// length of an AES key that follows, the rest is the plain list: it is sealed as the service
// seals it (the key enciphered for the answer key, the list under AES-256-CBC with PKCS#7 padding)
// and must come back up to its first zero byte.

#include "FuzzInput.h"
#include "core/address/HttpDns.h"
#include "core/crypto/Base64.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>
#include <string>

namespace {

using pellora::fuzz::require;

constexpr std::size_t kAesKeyBytes = 32;
constexpr std::size_t kAesBlockBytes = 16;
constexpr std::size_t kMaxCipherBytes = 4096;

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

// A throw-away answer key, made once per run. Its size does not matter here, so it is small.
EVP_PKEY* answerKey() {
    static const std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_RSA_gen(1024));
    return key.get();
}

const std::string& answerKeyPem() {
    static const std::string pem = [] {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, answerKey(), nullptr, nullptr, 0, nullptr, nullptr);
        char* text = nullptr;
        const long length = BIO_get_mem_data(bio, &text);
        std::string out(text, static_cast<std::size_t>(length));
        BIO_free(bio);
        return out;
    }();
    return pem;
}

bool decryptAnswer(const std::string& list, const std::string& sign, std::string& out) {
    const bool deciphered = pellora::rsaAesDecrypt(list, sign, answerKeyPem(), out);
    // A failed step leaves its reasons in the thread's OpenSSL error queue, which libFuzzer's
    // per-input leak check would take for a leak.
    ERR_clear_error();
    return deciphered;
}

std::string sealKey(const std::string& key) {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(answerKey(), nullptr);
    std::string out(EVP_PKEY_get_size(answerKey()), '\0');
    std::size_t length = out.size();
    const bool sealed = EVP_PKEY_encrypt_init(context) > 0 &&
                        EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) > 0 &&
                        EVP_PKEY_encrypt(context, reinterpret_cast<unsigned char*>(&out[0]), &length,
                                         reinterpret_cast<const unsigned char*>(key.data()), key.size()) > 0;
    EVP_PKEY_CTX_free(context);
    require(sealed, "the harness seals the key");
    out.resize(length);
    return out;
}

std::string sealList(const std::string& key, const std::string& plain) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    std::string out(plain.size() + kAesBlockBytes, '\0');
    int written = 0;
    int last = 0;
    const bool sealed =
        EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, keyBytes, keyBytes) == 1 &&
        EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(&out[0]), &written,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(&out[0]) + written, &last) == 1;
    EVP_CIPHER_CTX_free(context);
    require(sealed, "the harness seals the list");
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using pellora::base64Encode;
    pellora::fuzz::FuzzInput input(data, size);
    std::string out;
    if (input.takeByte() % 2 == 0) {
        const std::string list = input.takeLine();
        const std::string sign = input.takeRest();
        if (decryptAnswer(list, sign, out)) {
            require(out.find('\0') == std::string::npos, "the list ends at its first zero byte");
        }
        return 0;
    }
    const std::string key = input.take(input.takeByte() % 64);
    const std::string plain = input.takeRest();
    const std::string cipher =
        key.size() >= kAesKeyBytes ? sealList(key.substr(0, kAesKeyBytes), plain) : plain;
    const bool deciphered = decryptAnswer(base64Encode(cipher), base64Encode(sealKey(key)), out);
    if (key.size() < kAesKeyBytes || cipher.size() > kMaxCipherBytes) {
        require(!deciphered, "a short key or an overlong list is refused");
        return 0;
    }
    require(deciphered, "a sealed list deciphers");
    require(out == plain.substr(0, plain.find('\0')), "the list comes back up to its first zero byte");
    return 0;
}
