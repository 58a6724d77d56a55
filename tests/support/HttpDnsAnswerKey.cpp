/*
 * Plays the sending side of a hybrid cipher with OpenSSL. The constructor makes the RSA pair and
 * keeps the private half as PEM text and as a file in a temporary folder that lives as long as the
 * object. encipher() draws a random key, passes it to encipherKey() for the RSA part and to
 * aes256CbcEncrypt() for the text, and returns both in base64. OpenSSL failures surface as
 * std::runtime_error, after the contexts in use are freed.
 */
#include "support/HttpDnsAnswerKey.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <QTemporaryDir>
#include <fstream>
#include <stdexcept>

namespace pellora::test {

struct HttpDnsAnswerKey::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

namespace {

// The key doubles as the initial vector, of which CBC reads the first 16 bytes, so key must hold
// at least 32 bytes. With padding off, a plain text that is not a multiple of 16 bytes makes the
// final step fail, and this throws.
std::string aes256CbcEncrypt(const std::string& key, const std::string& plain, bool padding) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    std::string out(plain.size() + 32, '\0');
    int n = 0;
    int last = 0;
    const bool ok = context != nullptr &&
                    EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, keyBytes, keyBytes) == 1 &&
                    EVP_CIPHER_CTX_set_padding(context, padding ? 1 : 0) == 1 &&
                    EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(&out[0]), &n,
                                      reinterpret_cast<const unsigned char*>(plain.data()),
                                      static_cast<int>(plain.size())) == 1 &&
                    EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(&out[0]) + n, &last) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok) {
        throw std::runtime_error("answer key: AES encryption failed");
    }
    // Padding adds 1 to 16 bytes, so the 32 spare bytes suffice. For "[]" the update step writes
    // nothing (n = 0) and the final step one block (last = 16), which leaves 16 bytes.
    out.resize(static_cast<size_t>(n + last));
    return out;
}

}  // namespace

HttpDnsAnswerKey::HttpDnsAnswerKey(int bits)
    : key_(std::make_unique<Key>()), folder_(std::make_unique<QTemporaryDir>()) {
    key_->pkey = EVP_RSA_gen(static_cast<unsigned>(bits));
    if (key_->pkey == nullptr) {
        throw std::runtime_error("answer key: RSA key generation failed");
    }
    BIO* bio = BIO_new(BIO_s_mem());
    // The traditional form: "BEGIN RSA PRIVATE KEY" (PKCS#1).
    if (bio == nullptr ||
        PEM_write_bio_PrivateKey_traditional(bio, key_->pkey, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        BIO_free(bio);
        throw std::runtime_error("answer key: cannot write the PEM text");
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // data points into the BIO's own memory, so the text is copied before the BIO is freed.
    pem_.assign(data, static_cast<size_t>(length));
    BIO_free(bio);
    file_ = folder_->filePath("answer-key.pem").toStdString();
    // The temporary stream closes at the end of this statement, so the file is complete once the
    // constructor returns.
    std::ofstream(file_, std::ios::binary) << pem_;
}

// Defined here because the unique_ptr members need the full types of Key and QTemporaryDir, which
// the header only declares.
HttpDnsAnswerKey::~HttpDnsAnswerKey() = default;

std::string HttpDnsAnswerKey::base64(const std::string& bytes) {
    // Four characters for each begun group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends: 32 bytes need 44 + 1, and n is then 44.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string HttpDnsAnswerKey::encipherKey(const std::string& keyBlob) const {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key_->pkey, nullptr);
    size_t length = 0;
    // The first EVP_PKEY_encrypt call, without an output buffer, only asks for the size: 128 bytes
    // for a 1024-bit key, so 172 characters in base64. PKCS#1 v1.5 takes 11 bytes of that, so a
    // keyBlob over 117 bytes throws.
    bool ok = context != nullptr && EVP_PKEY_encrypt_init(context) > 0 &&
              EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) > 0 &&
              EVP_PKEY_encrypt(context, nullptr, &length,
                               reinterpret_cast<const unsigned char*>(keyBlob.data()), keyBlob.size()) > 0;
    std::string out(length, '\0');
    ok = ok && EVP_PKEY_encrypt(context, reinterpret_cast<unsigned char*>(&out[0]), &length,
                                reinterpret_cast<const unsigned char*>(keyBlob.data()), keyBlob.size()) > 0;
    EVP_PKEY_CTX_free(context);
    if (!ok) {
        throw std::runtime_error("answer key: RSA encryption failed");
    }
    out.resize(length);
    return base64(out);
}

HttpDnsAnswerKey::Enciphered HttpDnsAnswerKey::encipher(const std::string& plain, std::size_t keyBytes,
                                                        bool padding) const {
    std::string key(keyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&key[0]), static_cast<int>(keyBytes)) != 1) {
        throw std::runtime_error("answer key: no random bytes");
    }
    Enciphered result;
    result.sign = encipherKey(key);
    // A key too short for AES-256 is padded here only so a cipher text exists; the kit must refuse it.
    std::string aesKey = key;
    // A longer key is cut to its first 32 bytes. sign was made from the key before this step, so
    // it still carries the length asked for: with keyBytes 16 the receiver finds 16 bytes there.
    aesKey.resize(32, '\0');
    result.list = base64(aes256CbcEncrypt(aesKey, plain, padding));
    return result;
}

}  // namespace pellora::test
