/*
 * Asks the file signer for the verified signer of a file and compares the name with a list of
 * accepted ones.
 */
#include "engine/SignerCheck.h"

#include "engine/Diagnostics.h"
#include "platform/IFileSigner.h"

namespace pellora::detect {

SignerCheck::SignerCheck(const IFileSigner& signer, const QStringList& acceptedNames)
    : signer_(signer), acceptedNames_(acceptedNames) {}

bool SignerCheck::querySignerName(const QString& path, QString& name) const {
    const SignerCheckResult result = signer_.verifiedSigner(path);
    // An empty signer stands for every kind of failure; the caller's name is then left as it was.
    if (result.signer.isEmpty()) {
        qCDebug(detectDiagnostics) << path << "has no verified signer:" << result.problem;
        return false;
    }
    name = result.signer;
    return true;
}

bool SignerCheck::isSignedByMaker(const QString& path) const {
    QString name;
    return querySignerName(path, name) && acceptedNames_.contains(name, Qt::CaseSensitive);
}

}  // namespace pellora::detect
