#pragma once

#include <QString>

namespace pellora::detect {

// What the signature embedded in a file says about who signed it.
struct SignerCheckResult {
    // The signer's display name; empty unless the signature verified.
    QString signer;
    // Why no signer is given ("" when one is).
    QString problem;
};

// Reads and verifies the signature embedded in a program file.
class IFileSigner {
public:
    virtual ~IFileSigner() = default;
    virtual SignerCheckResult verifiedSigner(const QString& path) const = 0;
};

}  // namespace pellora::detect
