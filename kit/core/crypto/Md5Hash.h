#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct evp_md_ctx_st;

namespace pellora {

// Incremental MD5 over OpenSSL. digest() may be asked at any point: it finishes a copy of the
// running state, so later updates continue the same stream.
class Md5Hash {
public:
    Md5Hash();
    Md5Hash(const char* data, int length);
    ~Md5Hash();
    Md5Hash(const Md5Hash& other);
    Md5Hash& operator=(const Md5Hash& other);

    void update(const char* data, std::size_t length);
    // The 16-byte digest of every byte given so far; "" only when it could not be computed.
    std::string digest() const;
    static constexpr unsigned digestSize() { return 16; }

private:
    struct ContextDeleter {
        void operator()(evp_md_ctx_st* context) const;
    };
    using Context = std::unique_ptr<evp_md_ctx_st, ContextDeleter>;
    static Context copyContext(const Context& source);

    Context context_;
    // Cached until the next update.
    mutable bool finalized_ = false;
    mutable std::string digest_;
};

// toHex of the MD5 of the bytes; "" for null or empty data.
std::string md5Hex(const char* data, std::size_t length);
std::string md5Hex(const std::string& data);
// md5Hex of the bytes before the first NUL.
std::string md5HexOfCString(const std::string& text);

}  // namespace pellora
