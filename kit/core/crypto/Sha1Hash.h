#pragma once

#include <memory>
#include <string>

struct evp_md_ctx_st;

namespace pellora {

// Incremental SHA-1 over OpenSSL.
class Sha1Hash {
public:
    Sha1Hash();
    ~Sha1Hash();
    Sha1Hash(const Sha1Hash&) = delete;
    Sha1Hash& operator=(const Sha1Hash&) = delete;

    // Ignored once final() was called.
    void update(const char* data, unsigned length);
    // The 20-byte digest; the hash takes no further bytes afterwards and returns the same digest
    // again. "" only when the digest could not be computed at all.
    std::string final();
    static constexpr unsigned digestSize() { return 20; }

private:
    struct ContextDeleter {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextDeleter> context_;
    bool finished_ = false;
    std::string digest_;
};

}  // namespace pellora
