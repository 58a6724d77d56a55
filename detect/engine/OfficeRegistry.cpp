/*
 * Reads the suite's install folder, version and update proxy from the store at each call and keeps
 * no copy. installRootParent() needs the version to be set too, while readInstallRoot() returns
 * the value as it stands.
 */
#include "engine/OfficeRegistry.h"

#include <QDir>

#include "platform/RegistryStore.h"

namespace pellora::detect {

OfficeRegistry::OfficeRegistry(const RegistryStore& store) : store_(store) {}

bool OfficeRegistry::hasInstallInfo() const {
    return !store_.readText(kCommonKey, "InstallRoot").isEmpty() &&
           !store_.readText(kCommonKey, "Version").isEmpty();
}

bool OfficeRegistry::isUpdateProxySet() const {
    return store_.readText(kProxyInfoKey, "proxytype") == "2" &&
           !store_.readText(kProxyInfoKey, "proxyaddr").isEmpty();
}

QString OfficeRegistry::readInstallRoot() const {
    return store_.readText(kCommonKey, "InstallRoot");
}

QString OfficeRegistry::installRootParent() const {
    return hasInstallInfo() ? parentOf(readInstallRoot()) : QString();
}

QString OfficeRegistry::parentOf(const QString& installRoot) {
    // Cut as written, "//jov" or "/tmp/../jov" would name a folder the value does not mean.
    const QString root = QDir::cleanPath(installRoot);
    // "/opt/suite/jov/" is cleaned to "/opt/suite/jov" and cut to "/opt/suite"; "/jov" has its
    // separator at 0 and gives an empty string.
    const qsizetype separator = root.lastIndexOf('/');
    return separator < 0 ? root : root.left(separator);
}

}  // namespace pellora::detect
