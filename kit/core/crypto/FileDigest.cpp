/*
 * Computes a file's SHA-1 by streaming its blocks into one running hash, so the whole file is not
 * held in memory.
 */
#include "core/crypto/FileDigest.h"

#include "core/crypto/Hex.h"
#include "core/crypto/Sha1Hash.h"
#include "core/util/FileUtil.h"
#include "core/util/LocalPath.h"

namespace pellora {

namespace {
constexpr int kBlockSize = 4096;
}  // namespace

std::string sha1HexOfFile(const std::string& utf8Path, const StopQuery& stop) {
    Sha1Hash hash;
    // The callback captures nothing; the hash reaches it through the context pointer.
    const bool read = readFileInChunks(
        utf8Path, kBlockSize,
        [](void* context, const char* data, int length) {
            static_cast<Sha1Hash*>(context)->update(data, static_cast<unsigned>(length));
        },
        &hash, stop);
    // A hash of only part of the file is discarded.
    if (!read) {
        return std::string();
    }
    return toHex(hash.final());
}

std::string sha1HexOfFullPath(const std::string& utf8Path) {
    return sha1HexOfFile(LocalPath(utf8Path).fullPathUtf8());
}

}  // namespace pellora
