#pragma once

#include <QString>

#include "platform/IFileSigner.h"

namespace pellora::detect {

// The signer of a PE file with an embedded signature, trusted only after it verified: the
// signed-data must verify (its signer's certificate chaining to the CA bundle, that certificate
// allowed to sign code), it must sign a PE image digest, and that digest must equal the digest
// of the file as it is now. The name is the certificate's display name: the subject's common
// name, else its organisational unit, organisation or e-mail address.
class AuthenticodeSigner : public IFileSigner {
public:
    // An empty bundle path means the system's trust store.
    explicit AuthenticodeSigner(const QString& caBundle = QString());

    SignerCheckResult verifiedSigner(const QString& path) const override;

private:
    QString caBundle_;
};

}  // namespace pellora::detect
