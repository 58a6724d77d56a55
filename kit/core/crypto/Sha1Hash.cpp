/*
 * Wraps one OpenSSL digest context for SHA-1: the constructor starts it, update() feeds it, and
 * final() closes it and keeps the result. A failed step frees the context, and the later calls
 * take the empty pointer as the mark of failure.
 */
#include "core/crypto/Sha1Hash.h"

#include <openssl/evp.h>

#include "core/crypto/FetchedAlgorithms.h"

namespace pellora {

void Sha1Hash::ContextDeleter::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

Sha1Hash::Sha1Hash() : context_(EVP_MD_CTX_new()) {
    if (context_ && EVP_DigestInit_ex(context_.get(), fetchedSha1(), nullptr) != 1) {
        context_.reset();
    }
}

Sha1Hash::~Sha1Hash() = default;

void Sha1Hash::update(const char* data, unsigned length) {
    if (finished_ || !context_ || data == nullptr || length == 0) {
        return;
    }
    if (EVP_DigestUpdate(context_.get(), data, length) != 1) {
        context_.reset();
    }
}

std::string Sha1Hash::final() {
    if (finished_) {
        return digest_;
    }
    // Set before the attempt, so a failed one is not repeated either.
    finished_ = true;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (context_ && EVP_DigestFinal_ex(context_.get(), digest, &size) == 1) {
        digest_.assign(reinterpret_cast<const char*>(digest), size);
    }
    return digest_;
}

}  // namespace pellora
