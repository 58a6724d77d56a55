/*
 * Computes the checksum with zlib in pieces of at most 1 GiB, passing each result into the next
 * call so that the total equals a single pass.
 */
#include "core/crypto/Crc32.h"

#include <zlib.h>

#include <algorithm>

namespace pellora {

namespace {
// zlib takes 32-bit lengths.
constexpr int64_t kMaxChunk = 1 << 30;
}  // namespace

uint32_t crc32(const char* data, int64_t length) {
    // With a null buffer zlib returns its starting value, 0.
    uLong crc = ::crc32(0L, Z_NULL, 0);
    if (data == nullptr || length <= 0) {
        return static_cast<uint32_t>(crc);
    }
    const Bytef* next = reinterpret_cast<const Bytef*>(data);
    while (length > 0) {
        const int64_t chunk = std::min(length, kMaxChunk);
        crc = ::crc32(crc, next, static_cast<uInt>(chunk));
        next += chunk;
        length -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

}  // namespace pellora
