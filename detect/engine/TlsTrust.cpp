#include "engine/TlsTrust.h"

#include <QSslCertificate>

namespace pellora::detect {

QSslConfiguration tlsConfiguration(const QString& caBundle) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caBundle.isEmpty()) {
        // A bundle that cannot be read trusts nothing rather than everything.
        configuration.setCaCertificates(QSslCertificate::fromPath(caBundle, QSsl::Pem));
    }
    return configuration;
}

}  // namespace pellora::detect
