#pragma once

#include <QSslConfiguration>
#include <QString>

namespace pellora::detect {

// The TLS settings of the program's own requests: the certificates of a PEM bundle as the only
// trusted CAs, or the system's store when no bundle is named. Peer and host name are always
// verified.
QSslConfiguration tlsConfiguration(const QString& caBundle);

}  // namespace pellora::detect
