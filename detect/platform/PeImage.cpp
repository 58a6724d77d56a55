/*
 * Locates the signature of a PE file and computes the digest that the signature must match.
 * parse() walks from the DOS header through the PE header to the certificate table entry and keeps
 * the offsets found. signedData() and imageDigest() then work from these offsets and the same
 * bytes, so they rely on the checks parse() made. Table offset and size come straight from the
 * file and are compared with the file's length only in those two methods.
 */
#include "platform/PeImage.h"

#include <openssl/evp.h>

#include <memory>

namespace pellora::detect {

namespace {

constexpr quint16 kPe32 = 0x10b;
constexpr quint16 kPe32Plus = 0x20b;
constexpr quint16 kCertificateRevision2 = 0x0200;
constexpr quint16 kPkcsSignedData = 0x0002;
constexpr int kCertificateDirectory = 4;

// Little-endian reads that never leave the bytes.
std::optional<quint32> read32(const QByteArray& bytes, qsizetype offset) {
    // In a file of 64 bytes, offset 60 still passes (60 + 4 = 64) and 61 does not.
    if (offset < 0 || offset + 4 > bytes.size()) {
        return std::nullopt;
    }
    // Unsigned bytes keep values from 0x80 up from being sign-extended, and reading byte by byte
    // needs no alignment.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + offset);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

std::optional<quint16> read16(const QByteArray& bytes, qsizetype offset) {
    if (offset < 0 || offset + 2 > bytes.size()) {
        return std::nullopt;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + offset);
    return quint16(p[0] | p[1] << 8);
}

}  // namespace

std::optional<PeImage> PeImage::parse(const QByteArray& bytes) {
    if (!bytes.startsWith("MZ")) {
        return std::nullopt;
    }
    const std::optional<quint32> peOffset = read32(bytes, 0x3c);
    // The PE signature takes 4 bytes and the file header 20, so the optional header starts 24
    // bytes after peOffset.
    if (!peOffset || qsizetype(*peOffset) + 24 > bytes.size() ||
        bytes.mid(*peOffset, 4) != QByteArray("PE\0\0", 4)) {
        return std::nullopt;
    }
    const qsizetype optional = qsizetype(*peOffset) + 24;
    const std::optional<quint16> optionalSize = read16(bytes, *peOffset + 20);
    const std::optional<quint16> magic = read16(bytes, optional);
    if (!optionalSize || !magic || (*magic != kPe32 && *magic != kPe32Plus)) {
        return std::nullopt;
    }
    const bool plus = *magic == kPe32Plus;
    const std::optional<quint32> directoryCount = read32(bytes, optional + (plus ? 108 : 92));
    // Directory entries are 8 bytes each, which puts this one at optional + 128 for PE32 and
    // optional + 144 for PE32+.
    const qsizetype entry = optional + (plus ? 112 : 96) + kCertificateDirectory * 8;
    // Index 4 exists only when the count is at least 5, and the entry must also end inside the
    // declared optional header.
    if (!directoryCount || *directoryCount <= quint32(kCertificateDirectory) ||
        entry + 8 > optional + *optionalSize) {
        return std::nullopt;
    }
    const std::optional<quint32> tableOffset = read32(bytes, entry);
    const std::optional<quint32> tableSize = read32(bytes, entry + 4);
    if (!tableOffset || !tableSize) {
        return std::nullopt;
    }
    PeImage image(bytes);
    // The checksum lies 64 bytes into the optional header in both formats, so this needs no case
    // for plus.
    image.checksumOffset_ = optional + 64;
    image.certificateEntryOffset_ = entry;
    image.tableOffset_ = *tableOffset;
    image.tableSize_ = *tableSize;
    // An empty table is an unsigned file; a table must lie after the headers it is hashed with.
    if (image.tableSize_ != 0 && qsizetype(image.tableOffset_) < entry + 8) {
        return std::nullopt;
    }
    return image;
}

QByteArray PeImage::signedData() const {
    // Bytes after the table would not be covered by the digest: such a file counts as unsigned.
    if (tableSize_ < 8 || qsizetype(tableOffset_) + qsizetype(tableSize_) != bytes_.size()) {
        return QByteArray();
    }
    const std::optional<quint32> length = read32(bytes_, tableOffset_);
    const std::optional<quint16> revision = read16(bytes_, tableOffset_ + 4);
    const std::optional<quint16> type = read16(bytes_, tableOffset_ + 6);
    // The length counts its own 8-byte header: a length of 1000 leaves 992 bytes of signed-data,
    // and one below 8 would make the size passed to mid() negative.
    if (!length || !revision || !type || *length < 8 || *length > tableSize_ ||
        *revision != kCertificateRevision2 || *type != kPkcsSignedData) {
        return QByteArray();
    }
    return bytes_.mid(tableOffset_ + 8, *length - 8);
}

QByteArray PeImage::imageDigest(const char* digestName) const {
    const EVP_MD* md = EVP_get_digestbyname(digestName);
    if (!md) {
        return QByteArray();
    }
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Everything up to the table is covered; a table beyond the file covers nothing.
    const qsizetype end = tableSize_ == 0 ? bytes_.size() : qsizetype(tableOffset_);
    // This keeps the last hashed range within the bytes and never negative; a negative length
    // would turn into a huge size_t in update.
    if (end > bytes_.size() || end < certificateEntryOffset_ + 8) {
        return QByteArray();
    }
    const auto update = [&](qsizetype from, qsizetype to) {
        return EVP_DigestUpdate(context.get(), bytes_.constData() + from, size_t(to - from)) == 1;
    };
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // With peOffset 128 in a PE32+ file the checksum is at 216 and the entry at 296, so the ranges
    // hashed are 0 to 216, 220 to 296 and 304 to end. The context is tested first because update
    // uses it.
    if (!context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1 || !update(0, checksumOffset_) ||
        !update(checksumOffset_ + 4, certificateEntryOffset_) || !update(certificateEntryOffset_ + 8, end) ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return QByteArray();
    }
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

}  // namespace pellora::detect
