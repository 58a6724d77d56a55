/*
 * Builds a tiny Windows program with the cross compiler, signs it with certificates made on the
 * spot, and derives damaged variants by editing the signed bytes. The constructor runs these steps
 * in a fixed order: authorities, certificates, signatures, then the edits, each using files of the
 * step before. Everything lies in one temporary folder, made once per process by instance(). A
 * tool that fails ends the setup with an exception carrying its output.
 */
#include "PeFixtures.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace pellora::detect::test {

namespace {

void mustRun(const QString& program, const QStringList& arguments, const QString& folder) {
    QString output;
    if (runProgram(program, arguments, &output, folder) != 0) {
        throw std::runtime_error((program + " " + arguments.join(' ') + " failed:\n" + output).toStdString());
    }
}

// An unreadable file gives an empty array here, not an exception as in writeAll().
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error(("cannot write " + path).toStdString());
    }
}

// Reads little-endian, as PE headers are stored: the bytes 80 00 00 00 give 128. The unsigned char
// pointer keeps bytes from 0x80 up from being sign-extended. The caller must make sure that four
// bytes lie at the offset.
quint32 read32(const QByteArray& bytes, qsizetype offset) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + offset);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Offset of the certificate table of a PE32 file.
qsizetype tableOffset(const QByteArray& bytes) {
    // The field at 0x3c holds the offset of the PE signature; 4 signature bytes and a 20-byte file
    // header follow before the optional header. With 0x80 there, the optional header starts at
    // 152.
    const qsizetype optional = read32(bytes, 0x3c) + 24;
    // In PE32 the data directories start 96 bytes into the optional header, 8 bytes each, and the
    // certificate table is entry 4: 152 + 96 + 32 = 280. Unlike the other entries, this one holds
    // a file offset, not a memory address.
    return read32(bytes, optional + 96 + 4 * 8);
}

}  // namespace

int runProgram(const QString& program, const QStringList& arguments, QString* output,
               const QString& workingFolder) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty()) {
        process.setWorkingDirectory(workingFolder);
    }
    process.start(program, arguments);
    const bool finished = process.waitForStarted(30000) && process.waitForFinished(120000);
    if (output) {
        *output = QString::fromLocal8Bit(process.readAll()) + process.errorString();
    }
    // A negative result covers a failed start, a timeout and a crash, so callers can test for 0
    // alone.
    return finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

const PeFixtures& PeFixtures::instance() {
    // If the constructor throws, the static stays unmade and the next call tries again.
    static const PeFixtures fixtures;
    return fixtures;
}

PeFixtures::PeFixtures() {
    const QString dir = folder_.path();
    writeAll(path("tiny.c"), "int main(void) { return 0; }\n");
    mustRun("i686-w64-mingw32-gcc", {"-Os", "-s", "-o", "unsigned.exe", "tiny.c"}, dir);

    // Both authorities are self-signed and made alike; what sets them apart is which certificates
    // they issue.
    const auto makeCa = [&](const QString& name) {
        mustRun("openssl",
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out",
                 name + ".pem", "-days", "2", "-subj", "/CN=Pellora Test Code CA " + name, "-addext",
                 "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"},
                dir);
    };
    makeCa("ca");
    makeCa("rogue");
    makeCertificate("maker", QString("/O=Pellora Test/CN=") + kMakerName, "ca", "codeSigning");
    makeCertificate("other", QString("/O=Dovi Other/CN=") + kOtherName, "ca", "codeSigning");
    // Bears the maker's name but comes from the other authority, so a check of the name alone
    // would accept it.
    makeCertificate("untrusted", QString("/CN=") + kMakerName, "rogue", "codeSigning");
    // Right name and right authority, but issued for servers, so only the extended key usage tells
    // it from the maker's certificate.
    makeCertificate("notforcode", QString("/CN=") + kMakerName, "ca", "serverAuth");

    sign("maker", "maker.exe");
    sign("other", "other.exe");
    sign("untrusted", "untrusted.exe");
    sign("notforcode", "notforcode.exe");
    sign("maker", "sha1.exe", "sha1");

    const QByteArray signedBytes = readAll(makerSigned());
    // The signature lies at the end of the file, so the cut makes the table's stated size run past
    // the end.
    writeAll(truncatedTable(), signedBytes.left(signedBytes.size() - 100));
    QByteArray tampered = signedBytes;
    // A byte of the first section (the code starts at 0x400 in this image).
    tampered[0x410] = char(tampered[0x410] ^ 0x01);
    writeAll(tamperedCode(), tampered);
    writeAll(appendedData(), signedBytes + QByteArray(64, 'x'));
    QByteArray wrongType = signedBytes;
    // A certificate entry starts with a 4-byte length and a 2-byte revision, so its type is at
    // offset 6. Writing 1 turns the type from PKCS signed data (2) into X.509, with the signature
    // bytes left as they were.
    wrongType[tableOffset(signedBytes) + 6] = 0x01;
    writeAll(wrongCertificateType(), wrongType);
    writeAll(notPe(), "#!/bin/sh\nexit 0\n");
}

void PeFixtures::makeCertificate(const QString& name, const QString& subject, const QString& ca,
                                 const QString& usage) const {
    const QString dir = folder_.path();
    // The extensions go into a file because they are applied when the authority issues the
    // certificate, not in the request.
    writeAll(path(name + ".ext"),
             ("keyUsage=critical,digitalSignature\nextendedKeyUsage=" + usage + "\n").toUtf8());
    mustRun("openssl",
            {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr", "-subj",
             subject},
            dir);
    mustRun("openssl",
            {"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
             "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext"},
            dir);
}

// The input is the same unsigned program each time, so the results differ only in their
// signatures.
void PeFixtures::sign(const QString& certificate, const QString& out, const QString& digest) const {
    mustRun("osslsigncode",
            {"sign", "-certs", certificate + ".pem", "-key", certificate + ".key", "-h", digest, "-n",
             "pellora test", "-in", "unsigned.exe", "-out", out},
            folder_.path());
}

bool PeFixtures::copy(const QString& fixture, const QString& to) {
    // QFile::copy() refuses to overwrite, so an earlier file has to go first; a missing one does
    // no harm.
    QFile::remove(to);
    return QFile::copy(fixture, to);
}

bool PeFixtures::osslsigncodeVerifies(const QString& file) const {
    return runProgram("osslsigncode", {"verify", "-CAfile", caBundle(), "-in", file}) == 0;
}

}  // namespace pellora::detect::test
