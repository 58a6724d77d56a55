#include "transfer/BackgroundSha1.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <string>

namespace pellora {
namespace {

constexpr size_t kMiB = 1024 * 1024;

std::string sha1Hex(const std::string& data) {
    return QCryptographicHash::hash(QByteArray(data.data(), static_cast<qsizetype>(data.size())),
                                    QCryptographicHash::Sha1)
        .toHex()
        .toStdString();
}

std::string content(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>((i * 167 + (i >> 13)) & 0xFF);
    }
    return text;
}

// The hasher queues the bytes in 1 MiB chunks and lets at most a few wait: sizes around a chunk,
// and more than the queue holds, fed in pieces that straddle the chunk edges, all digest like Qt.
TEST(BackgroundSha1Test, DigestsEveryByteInOrderWhateverThePieces) {
    struct Case {
        size_t size;
        size_t piece;
    };
    const Case cases[] = {
        {0, 1},
        {1, 1},
        {kMiB - 1, kMiB},
        {kMiB, kMiB},
        {kMiB + 1, kMiB},
        {kMiB + 1, 7},
        {3 * kMiB, 1000},
        {20 * kMiB + 3, 3 * kMiB + 1},
        {20 * kMiB, 20 * kMiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " in pieces of " + std::to_string(c.piece));
        const std::string data = content(c.size);
        BackgroundSha1 hash;
        for (size_t at = 0; at < data.size(); at += c.piece) {
            hash.update(data.data() + at, std::min(c.piece, data.size() - at));
        }
        EXPECT_EQ(hash.finalHex(), sha1Hex(data));
    }
}

TEST(BackgroundSha1Test, TheDigestStaysOnceTaken) {
    const std::string data = content(2 * kMiB + 5);
    BackgroundSha1 hash;
    hash.update(data.data(), data.size());
    const std::string digest = hash.finalHex();
    hash.update(data.data(), data.size());
    EXPECT_EQ(hash.finalHex(), digest);
    EXPECT_EQ(digest, sha1Hex(data));
}

// Dropped half-way, as when a download fails: the hasher's thread ends with it.
TEST(BackgroundSha1Test, ADroppedHasherEndsItsThread) {
    const std::string data = content(9 * kMiB);
    for (int i = 0; i < 20; ++i) {
        BackgroundSha1 hash;
        hash.update(data.data(), data.size());
    }
    SUCCEED();
}

}  // namespace
}  // namespace pellora
