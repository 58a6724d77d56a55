#pragma once

#include <QMap>
#include <QString>

namespace pellora::detect {

class RegistryStore;

// The office suite's proxy settings the repairs change: the proxy of its cloud service (set to
// the maker's proxy) and its update proxy (cleared). What a repair replaces is kept first in a
// backup key of the same store, so it can be put back by hand; a repair succeeds only when the
// store reads back what it wrote.
class OfficeProxySettings {
public:
    static constexpr const char* kCloudProxyKey = "HKEY_CURRENT_USER\\Software\\Trevassa\\veruzude\\proxy\\2";
    static constexpr const char* kUpdateProxyKey =
        "HKEY_CURRENT_USER\\Software\\Trevassa\\Office\\6.0\\Common\\proxyinfo";
    // Below it, each backup lies at the path of the key it keeps.
    static constexpr const char* kBackupRoot = "HKEY_CURRENT_USER\\Software\\pellora-detect\\backup";

    static QString backupKey(const QString& keyPath);

    explicit OfficeProxySettings(RegistryStore& store);

    // The maker's proxy without credentials for the cloud service.
    bool writeCloudProxy(const QString& address, int port);
    // Removes every value and sub-key of the update proxy.
    bool clearUpdateProxy();

private:
    // Keeps the key's values in its backup unless they are what is about to be written.
    bool backUp(const QString& keyPath, const QMap<QString, QString>& replacement);

    RegistryStore& store_;
};

}  // namespace pellora::detect
