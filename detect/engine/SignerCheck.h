#pragma once

#include <QString>
#include <QStringList>

namespace pellora::detect {

class IFileSigner;

// Whether a launcher file of the office suite is signed by its maker.
class SignerCheck {
public:
    SignerCheck(const IFileSigner& signer, const QStringList& acceptedNames);

    // The signer's name, once its signature verified; false when there is none.
    bool querySignerName(const QString& path, QString& name) const;
    // The verified signer's name equals one of the accepted names exactly.
    bool isSignedByMaker(const QString& path) const;

private:
    const IFileSigner& signer_;
    QStringList acceptedNames_;
};

}  // namespace pellora::detect
