/*
 * Parses PEM text into an OpenSSL RSA private key and decrypts with it. fromPem serves requests
 * from one process-wide slot under a mutex, so repeating the same text costs a comparison instead
 * of a parse. A different text replaces the slot's key, while callers still holding the earlier
 * one keep it alive through their shared_ptr.
 */
#include "core/address/RsaAnswerKey.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <mutex>

namespace pellora {

namespace {

struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyContextDeleter {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

// A passphrase is never asked for: an enciphered key file simply fails to load.
int noPassphrase(char*, int, int, void*) {
    return 0;
}

EVP_PKEY* parseRsaPrivateKey(const std::string& pem) {
    // The BIO reads the bytes of pem in place, so pem must outlive it.
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) {
        return nullptr;
    }
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassphrase, nullptr);
    // The PEM reader also accepts other key types, such as EC; those are freed here because the
    // caller receives only null.
    if (key != nullptr && EVP_PKEY_is_a(key, "RSA") != 1) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return key;
}

// The last PEM text asked for and its key (null when it held none).
struct KeySlot {
    std::mutex lock;
    // Tells a slot never used from one filled with an empty text, which would otherwise compare
    // equal.
    bool filled = false;
    std::string pem;
    std::shared_ptr<const RsaAnswerKey> key;
};

KeySlot& keySlot() {
    // Never destroyed: a key must not be freed after OpenSSL's own clean-up at exit.
    static KeySlot* slot = new KeySlot;
    return *slot;
}

}  // namespace

std::shared_ptr<const RsaAnswerKey> RsaAnswerKey::fromPem(const std::string& pem) {
    KeySlot& slot = keySlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    // A failed parse is remembered too: the same text then yields null again without another
    // attempt.
    if (!slot.filled || slot.pem != pem) {
        EVP_PKEY* parsed = parseRsaPrivateKey(pem);
        slot.key =
            parsed != nullptr ? std::shared_ptr<const RsaAnswerKey>(new RsaAnswerKey(parsed)) : nullptr;
        slot.pem = pem;
        slot.filled = true;
    }
    return slot.key;
}

RsaAnswerKey::RsaAnswerKey(evp_pkey_st* key) : key_(key) {}

RsaAnswerKey::~RsaAnswerKey() {
    EVP_PKEY_free(key_);
}

bool RsaAnswerKey::decrypt(const std::string& blob, std::string& out) const {
    std::unique_ptr<EVP_PKEY_CTX, KeyContextDeleter> context(EVP_PKEY_CTX_new(key_, nullptr));
    if (!context || EVP_PKEY_decrypt_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0) {
        return false;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(blob.data());
    size_t length = 0;
    // With no output buffer this call only reports the largest possible size, 256 bytes for a
    // 2048-bit key. The second call sets length to the actual size, to which plain is then cut.
    if (EVP_PKEY_decrypt(context.get(), nullptr, &length, in, blob.size()) <= 0) {
        return false;
    }
    std::string plain(length, '\0');
    if (EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(&plain[0]), &length, in,
                         blob.size()) <= 0) {
        return false;
    }
    plain.resize(length);
    // Assigned only after success, so a failed decryption leaves out as it was.
    out = std::move(plain);
    return true;
}

}  // namespace pellora
