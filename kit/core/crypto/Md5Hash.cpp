/*
 * Computes MD5 either step by step through the class or in one call through md5Hex(). digest()
 * finishes a copy of the running state and caches the result, and update() marks that cache stale,
 * so bytes can be added after a digest was read. A null context records an OpenSSL failure: later
 * updates are ignored and a newly computed digest is empty.
 */
#include "core/crypto/Md5Hash.h"

#include "core/crypto/FetchedAlgorithms.h"
#include "core/crypto/Hex.h"

#include <openssl/evp.h>

#include <cstring>

namespace pellora {

void Md5Hash::ContextDeleter::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

// Returns null when the source is null or the copy fails, so a half-made state is not used.
Md5Hash::Context Md5Hash::copyContext(const Context& source) {
    if (!source) {
        return Context();
    }
    Context copy(EVP_MD_CTX_new());
    if (copy && EVP_MD_CTX_copy_ex(copy.get(), source.get()) != 1) {
        copy.reset();
    }
    return copy;
}

Md5Hash::Md5Hash() : context_(EVP_MD_CTX_new()) {
    if (context_ && EVP_DigestInit_ex(context_.get(), fetchedMd5(), nullptr) != 1) {
        context_.reset();
    }
}

Md5Hash::Md5Hash(const char* data, int length) : Md5Hash() {
    if (length > 0) {
        update(data, static_cast<unsigned>(length));
    }
}

Md5Hash::~Md5Hash() = default;

// The copy gets its own running state, so updates to one object do not affect the other. A cached
// digest is carried over too.
Md5Hash::Md5Hash(const Md5Hash& other)
    : context_(copyContext(other.context_)), finalized_(other.finalized_), digest_(other.digest_) {}

Md5Hash& Md5Hash::operator=(const Md5Hash& other) {
    if (this != &other) {
        context_ = copyContext(other.context_);
        finalized_ = other.finalized_;
        digest_ = other.digest_;
    }
    return *this;
}

void Md5Hash::update(const char* data, std::size_t length) {
    finalized_ = false;
    if (!context_ || data == nullptr || length == 0) {
        return;
    }
    if (EVP_DigestUpdate(context_.get(), data, length) != 1) {
        // Dropping the state makes digest() return an empty string rather than the hash of
        // incomplete data.
        context_.reset();
    }
}

std::string Md5Hash::digest() const {
    if (finalized_) {
        return digest_;
    }
    digest_.clear();
    // Finish a copy so that the running state can take further bytes.
    Context finishing = copyContext(context_);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (finishing && EVP_DigestFinal_ex(finishing.get(), digest, &size) == 1) {
        digest_.assign(reinterpret_cast<const char*>(digest), size);
    }
    // Set after a failure too, so the empty result is kept until the next update().
    finalized_ = true;
    return digest_;
}

std::string md5Hex(const char* data, std::size_t length) {
    // Empty input gives an empty string here, whereas digest() on a fresh Md5Hash gives the
    // 16-byte MD5 of no data.
    if (data == nullptr || length == 0) {
        return std::string();
    }
    // In one go: no running state to keep, so none to copy.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data, length, digest, &size, fetchedMd5(), nullptr) != 1) {
        return std::string();
    }
    return toHex(digest, size);
}

std::string md5Hex(const std::string& data) {
    return md5Hex(data.data(), data.size());
}

std::string md5HexOfCString(const std::string& text) {
    // Hashing stops at the first NUL, even when the string continues after it.
    return md5Hex(text.c_str(), std::strlen(text.c_str()));
}

}  // namespace pellora
