#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace pellora::detect {

// The parts of a PE file (a program or library of the other platform) that its embedded
// signature covers or holds: where the header checksum and the certificate table entry lie, and
// the certificate table itself.
class PeImage {
public:
    // The image of a file's bytes; none when they are not a well-formed PE file. The bytes must
    // outlive the image.
    static std::optional<PeImage> parse(const QByteArray& bytes);

    // The signed-data (PKCS#7, DER) of the first certificate of the table; empty when the file
    // carries none, or when the table is malformed or is not the last thing in the file.
    QByteArray signedData() const;
    // The digest the signature covers, computed over the whole file except the checksum, the
    // certificate table entry and the table; empty when the digest name is unknown.
    QByteArray imageDigest(const char* digestName) const;

private:
    explicit PeImage(const QByteArray& bytes) : bytes_(bytes) {}

    QByteArray bytes_;
    qsizetype checksumOffset_ = 0;
    qsizetype certificateEntryOffset_ = 0;
    quint32 tableOffset_ = 0;
    quint32 tableSize_ = 0;
};

}  // namespace pellora::detect
