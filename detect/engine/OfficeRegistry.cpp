#include "engine/OfficeRegistry.h"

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
    if (!hasInstallInfo()) {
        return QString();
    }
    const QString root = readInstallRoot();
    const qsizetype separator = root.lastIndexOf('/');
    return separator < 0 ? root : root.left(separator);
}

}  // namespace pellora::detect
