#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace pellora::detect::test {

// PE files and certificates made at test time: a tiny program built with the MinGW cross
// compiler, certificates made with openssl, signatures made with osslsigncode. Made once per
// process (a few hundred milliseconds); throws std::runtime_error when a tool is missing.
class PeFixtures {
public:
    static constexpr const char* kMakerName = "Pellora Test Software Co.,Ltd.";
    static constexpr const char* kMakerNameSpaced = "Pellora Test Software Co., Ltd";
    static constexpr const char* kOtherName = "Dovi Other Works Ltd.";

    static const PeFixtures& instance();

    // The CA the test's signers chain to (PEM).
    QString caBundle() const { return path("ca.pem"); }

    QString unsignedFile() const { return path("unsigned.exe"); }
    // Signed by the maker's certificate (SHA-256).
    QString makerSigned() const { return path("maker.exe"); }
    // Signed by a certificate of another company, from the same CA.
    QString otherSigned() const { return path("other.exe"); }
    // Signed with the maker's name by a certificate of a CA nobody trusts.
    QString untrustedSigned() const { return path("untrusted.exe"); }
    // Signed with the maker's name by a certificate that may not sign code.
    QString notForCodeSigned() const { return path("notforcode.exe"); }
    // Signed by the maker with a SHA-1 digest.
    QString sha1Signed() const { return path("sha1.exe"); }
    // The maker's signed file with its certificate table cut short.
    QString truncatedTable() const { return path("truncated.exe"); }
    // The maker's signed file with one byte of its code changed after signing.
    QString tamperedCode() const { return path("tampered.exe"); }
    // The maker's signed file with bytes appended after the certificate table.
    QString appendedData() const { return path("appended.exe"); }
    // The maker's signed file with its certificate table's type word changed.
    QString wrongCertificateType() const { return path("wrongtype.exe"); }
    // Not a PE file at all.
    QString notPe() const { return path("notpe.exe"); }

    // Copies a fixture to another path (for folders a test builds).
    static bool copy(const QString& fixture, const QString& to);
    // Whether osslsigncode verifies the file against the CA bundle: the independent cross-check.
    bool osslsigncodeVerifies(const QString& file) const;

private:
    PeFixtures();
    QString path(const QString& name) const { return folder_.filePath(name); }
    void makeCertificate(const QString& name, const QString& subject, const QString& ca,
                         const QString& usage) const;
    void sign(const QString& certificate, const QString& out, const QString& digest = "sha256") const;

    QTemporaryDir folder_;
};

// Runs a program to its end: its exit code (-1 when it did not run or crashed) and output.
int runProgram(const QString& program, const QStringList& arguments, QString* output = nullptr,
               const QString& workingFolder = QString());

}  // namespace pellora::detect::test
