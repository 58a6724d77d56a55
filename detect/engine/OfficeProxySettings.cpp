/*
 * Replaces the cloud service's proxy and clears the update proxy in the registry store. Both
 * repairs go through backUp() first and touch the key only when that succeeds, then read the key
 * again to confirm the change.
 */
#include "engine/OfficeProxySettings.h"

#include <QMap>

#include "platform/RegistryStore.h"

namespace pellora::detect {

QString OfficeProxySettings::backupKey(const QString& keyPath) {
    return QString::fromLatin1(kBackupRoot) + "\\" + RegistryStore::groupPath(keyPath).replace('/', '\\');
}

OfficeProxySettings::OfficeProxySettings(RegistryStore& store) : store_(store) {}

bool OfficeProxySettings::writeCloudProxy(const QString& address, int port) {
    const QString key = QString::fromLatin1(kCloudProxyKey);
    // The port is held as text to compare with what readKey() returns. The match must be exact:
    // one additional value in the key counts as a difference and leads to a new backup.
    const QMap<QString, QString> proxy = {
        {"hostname", address}, {"password", QString()}, {"port", QString::number(port)}, {"user", QString()}};
    if (!backUp(key, proxy)) {
        return false;
    }
    // A failed write ends the chain and may leave the key partly changed.
    const bool written = store_.writeString(key, "hostname", address) &&
                         store_.writeString(key, "password", "") && store_.writeInt(key, "port", port) &&
                         store_.writeString(key, "user", "");
    return written && store_.readString(key, "hostname") == address &&
           store_.readString(key, "password") == "" && store_.readInt(key, "port") == port &&
           store_.readString(key, "user") == "";
}

bool OfficeProxySettings::clearUpdateProxy() {
    const QString key = QString::fromLatin1(kUpdateProxyKey);
    return backUp(key, {}) && store_.removeKey(key) && store_.readKey(key).isEmpty();
}

bool OfficeProxySettings::backUp(const QString& keyPath, const QMap<QString, QString>& replacement) {
    const QMap<QString, QString> current = store_.readKey(keyPath);
    // Nothing would change: the backup of what was there before stays as it is.
    if (current == replacement || (current.isEmpty() && replacement.isEmpty())) {
        return true;
    }
    // The old backup is removed first, so that its values do not mix with the new ones.
    const QString backup = backupKey(keyPath);
    return store_.removeKey(backup) && store_.writeKey(backup, current) && store_.readKey(backup) == current;
}

}  // namespace pellora::detect
