/*
 * Checks the hex text form and the SHA-1 and MD5 classes against published digests and Qt. The two
 * classes end a stream differently: Sha1Hash::final closes the hash for good, while
 * Md5Hash::digest only reads the current value and lets updates go on. Both return raw bytes,
 * which toHex turns into the text that is compared.
 */
#include "core/crypto/Hex.h"
#include "core/crypto/Md5Hash.h"
#include "core/crypto/Sha1Hash.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <string>

namespace pellora {
namespace {

// Feeds the data in pieces, the last one shortened by substr. The piece size must not be zero, or
// the loop would never advance; empty data reaches final without a single update.
std::string sha1HexOf(const std::string& data, size_t pieceSize) {
    Sha1Hash hash;
    for (size_t done = 0; done < data.size(); done += pieceSize) {
        const std::string piece = data.substr(done, pieceSize);
        hash.update(piece.data(), static_cast<unsigned>(piece.size()));
    }
    return toHex(hash.final());
}

std::string qtMd5Hex(const std::string& data) {
    return QCryptographicHash::hash(QByteArray(data.data(), static_cast<qsizetype>(data.size())),
                                    QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

TEST(HexTest, LowerCaseDigitsPerByte) {
    // 0x00 and 0x0f show that a leading zero digit is kept, so each byte gives exactly two
    // characters.
    const unsigned char bytes[] = {0x00, 0x0f, 0xa0, 0xff, 0x5c};
    EXPECT_EQ(toHex(bytes, sizeof bytes), "000fa0ff5c");
    EXPECT_EQ(toHex(bytes, 0), "");
    EXPECT_EQ(toHex(nullptr, 4), "");
    EXPECT_EQ(toHex(std::string("\x12\xab", 2)), "12ab");
}

TEST(Sha1HashTest, PublishedVectors) {
    struct Case {
        std::string data;
        const char* digest;
    };
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases) {
        // Piece sizes that do and do not line up with the 64-byte blocks.
        for (size_t pieceSize : {size_t{1}, size_t{63}, size_t{64}, size_t{997}, c.data.size() + 1}) {
            // Spares the million-byte case a million updates of one byte.
            if (c.data.size() > 100000 && pieceSize < 63) {
                continue;
            }
            EXPECT_EQ(sha1HexOf(c.data, pieceSize), c.digest) << c.data.size() << " bytes by " << pieceSize;
        }
    }
}

TEST(Sha1HashTest, FinalEndsTheHash) {
    Sha1Hash hash;
    hash.update("abc", 3);
    const std::string digest = hash.final();
    EXPECT_EQ(digest.size(), Sha1Hash::digestSize());
    EXPECT_EQ(Sha1Hash::digestSize(), 20u);
    // Data after final is ignored: the second final repeats the digest of "abc".
    hash.update("def", 3);
    EXPECT_EQ(hash.final(), digest);
    EXPECT_EQ(toHex(digest), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Md5HashTest, Rfc1321Suite) {
    struct Case {
        const char* data;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        const std::string data = c.data;
        const Md5Hash hash(data.data(), static_cast<int>(data.size()));
        EXPECT_EQ(toHex(hash.digest()), c.digest) << '"' << data << '"';
        EXPECT_EQ(hash.digest().size(), Md5Hash::digestSize());
        // The helpers return empty text for empty input instead of the digest of no bytes, so the
        // first case does not apply to them.
        if (!data.empty()) {
            EXPECT_EQ(md5Hex(data), c.digest);
            EXPECT_EQ(md5Hex(data.data(), static_cast<unsigned>(data.size())), c.digest);
            EXPECT_EQ(md5HexOfCString(data), c.digest);
        }
    }
}

TEST(Md5HashTest, DigestContinuesTheStream) {
    Md5Hash hash;
    hash.update("abc", 3);
    EXPECT_EQ(toHex(hash.digest()), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(toHex(hash.digest()), "900150983cd24fb0d6963f7d28e17f72");
    // These 23 letters complete the alphabet. The published digest of all 26 then proves that the
    // two digest calls before did not alter the running state.
    hash.update("defghijklmnopqrstuvwxyz", 23);
    EXPECT_EQ(toHex(hash.digest()), "c3fcd3d76192e4007dfb496cca67e13b");

    // A copy carries the running state and goes on independently.
    Md5Hash copy = hash;
    copy.update("0", 1);
    EXPECT_EQ(toHex(copy.digest()), qtMd5Hex("abcdefghijklmnopqrstuvwxyz0"));
    EXPECT_EQ(toHex(hash.digest()), "c3fcd3d76192e4007dfb496cca67e13b");
    // Assignment replaces the whole state, so hash now includes the "0" that only the copy had
    // received.
    hash = copy;
    EXPECT_EQ(toHex(hash.digest()), qtMd5Hex("abcdefghijklmnopqrstuvwxyz0"));
}

TEST(Md5HashTest, HexHelpers) {
    EXPECT_EQ(md5Hex(""), "");
    EXPECT_EQ(md5Hex(nullptr, 5), "");
    EXPECT_EQ(md5Hex("abc", 0), "");
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(md5Hex(withNul), qtMd5Hex(withNul));
    // Only "a" lies before the zero byte, so this is the MD5 of "a", while md5Hex above covers all
    // three bytes.
    EXPECT_EQ(md5HexOfCString(withNul), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(md5HexOfCString(std::string("\0abc", 4)), "");
    const std::string large(300000, '\x7e');
    EXPECT_EQ(md5Hex(large), qtMd5Hex(large));
}

}  // namespace
}  // namespace pellora
