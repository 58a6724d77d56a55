/*
 * Builds a minimal PE32 image in memory, damages one field at a time and checks what PeImage makes
 * of it. The offsets below fix the layout, image() fills it in, and put16() and put32() both build
 * it and break it. One test covers parsing and the signed data, the other which bytes the image
 * digest covers. Each case works on its own copy, so damage does not carry over to the next.
 */
#include "platform/PeImage.h"

#include <gtest/gtest.h>

#include <QtEndian>
#include <functional>

namespace pellora::detect {
namespace {

constexpr int kPeOffset = 0x80;
constexpr int kOptional = kPeOffset + 24;
// The 96 fixed bytes of a PE32 optional header and 16 data directories of 8 bytes each: 224.
constexpr int kOptionalSize = 96 + 16 * 8;
// Directory 4 is the certificate table, at 152 + 96 + 32 = 280. Its first four bytes are the
// table's offset in the file, the next four its size.
constexpr int kEntry = kOptional + 96 + 4 * 8;
constexpr int kHeadersEnd = kOptional + kOptionalSize;

// Writes four bytes in place; the offset must leave room for them, as nothing here checks it.
void put32(QByteArray& bytes, int offset, quint32 value) {
    qToLittleEndian(value, bytes.data() + offset);
}

void put16(QByteArray& bytes, int offset, quint16 value) {
    qToLittleEndian(value, bytes.data() + offset);
}

// A PE32 image of headers and a little code, with a certificate table of one signed-data entry
// holding the given bytes at its end.
QByteArray image(const QByteArray& signedData) {
    // 376 bytes of headers and 64 of code. Fields not set below keep the fill, so without signed
    // data the directory entry reads 0x90909090 as offset and as size, far beyond these 440 bytes.
    QByteArray bytes(kHeadersEnd + 64, '\x90');
    bytes.replace(0, 2, "MZ");
    put32(bytes, 0x3c, kPeOffset);
    bytes.replace(kPeOffset, 4, QByteArray("PE\0\0", 4));
    put16(bytes, kPeOffset + 20, kOptionalSize);
    put16(bytes, kOptional, 0x10b);
    put32(bytes, kOptional + 64, 0x12345678);
    put32(bytes, kOptional + 92, 16);
    if (!signedData.isEmpty()) {
        const int table = int(bytes.size());
        QByteArray entry(8, '\0');
        // An entry's length includes its own 8-byte header: 17 for the nine bytes of "signature".
        put32(entry, 0, quint32(8 + signedData.size()));
        put16(entry, 4, 0x0200);
        put16(entry, 6, 0x0002);
        bytes += entry + signedData;
        put32(bytes, kEntry, quint32(table));
        put32(bytes, kEntry + 4, quint32(8 + signedData.size()));
    }
    return bytes;
}

// In the good image the table starts at 440 and the file ends at 457, so size - 17 is the entry's
// length field and size - 13 its revision. Broken headers, or a table that starts inside them,
// make parse() fail; a table that is unusable in another way still parses but gives no signed
// data.
TEST(PeImage, FindsTheSignedDataOfAWellFormedImageOnly) {
    const QByteArray good = image("signature");
    const struct {
        const char* name;
        std::function<void(QByteArray&)> change;
        bool parses;
        QByteArray signedData;
    } cases[] = {
        {"well formed", [](QByteArray&) {}, true, "signature"},
        {"no MZ", [](QByteArray& b) { b[0] = 'X'; }, false, ""},
        {"PE header beyond the file", [](QByteArray& b) { put32(b, 0x3c, 0x7ffffff0); }, false, ""},
        {"PE header offset wraps", [](QByteArray& b) { put32(b, 0x3c, 0xfffffff0); }, false, ""},
        {"no PE signature", [](QByteArray& b) { b[kPeOffset] = 'N'; }, false, ""},
        {"unknown optional header", [](QByteArray& b) { put16(b, kOptional, 0x107); }, false, ""},
        {"too few directories", [](QByteArray& b) { put32(b, kOptional + 92, 4); }, false, ""},
        {"optional header too small", [](QByteArray& b) { put16(b, kPeOffset + 20, 96); }, false, ""},
        {"cut inside the headers", [](QByteArray& b) { b.truncate(kEntry + 4); }, false, ""},
        {"table inside the headers", [](QByteArray& b) { put32(b, kEntry, 8); }, false, ""},
        {"table beyond the file", [](QByteArray& b) { put32(b, kEntry + 4, 0x7fffffff); }, true, ""},
        {"table offset wraps", [&](QByteArray& b) { put32(b, kEntry, 0xfffffff8); }, true, ""},
        {"entry longer than the table", [&](QByteArray& b) { put32(b, int(good.size()) - 17, 0x1000); }, true,
         ""},
        {"entry shorter than its header", [&](QByteArray& b) { put32(b, int(good.size()) - 17, 4); }, true,
         ""},
        {"other revision", [&](QByteArray& b) { put16(b, int(good.size()) - 13, 0x0100); }, true, ""},
        {"bytes after the table", [](QByteArray& b) { b += "x"; }, true, ""},
        {"empty", [](QByteArray& b) { b.clear(); }, false, ""},
    };
    for (const auto& c : cases) {
        QByteArray bytes = good;
        c.change(bytes);
        const std::optional<PeImage> parsed = PeImage::parse(bytes);
        ASSERT_EQ(parsed.has_value(), c.parses) << c.name;
        if (parsed) {
            EXPECT_EQ(parsed->signedData(), c.signedData) << c.name;
        }
    }
    EXPECT_TRUE(PeImage::parse(image(""))->signedData().isEmpty());
}

TEST(PeImage, DigestLeavesOutTheChecksumTheTableEntryAndTheTable) {
    const QByteArray signedImage = image("signature");
    const QByteArray digest = PeImage::parse(signedImage)->imageDigest("SHA256");
    ASSERT_EQ(digest.size(), 32);
    QByteArray changed = signedImage;
    put32(changed, kOptional + 64, 0);
    // The replacement also has nine bytes, so the table's length and its directory entry still
    // match.
    changed.replace(changed.size() - 9, 9, "different");
    EXPECT_EQ(PeImage::parse(changed)->imageDigest("SHA256"), digest);
    // One byte in the DOS header, the neighbours on both sides of the checksum (215 and 220), the
    // last byte before the table's entry (279) and one in the code: a skipped range that is too
    // wide would miss one of them.
    for (const int offset : {0x40, kOptional + 63, kOptional + 68, kEntry - 1, kHeadersEnd + 10}) {
        QByteArray tampered = signedImage;
        tampered[offset] = char(tampered[offset] ^ 1);
        EXPECT_NE(PeImage::parse(tampered)->imageDigest("SHA256"), digest) << offset;
    }
    EXPECT_TRUE(PeImage::parse(signedImage)->imageDigest("NO-SUCH-DIGEST").isEmpty());
}

}  // namespace
}  // namespace pellora::detect
