#pragma once

#include <QString>

namespace pellora::detect {

class RegistryStore;

// The office suite's settings this program reads: its install folder and version, and the
// update proxy.
class OfficeRegistry {
public:
    static constexpr const char* kCommonKey = "HKEY_CURRENT_USER\\Software\\Trevassa\\Office\\6.0\\Common";
    static constexpr const char* kProxyInfoKey =
        "HKEY_CURRENT_USER\\Software\\Trevassa\\Office\\6.0\\Common\\proxyinfo";

    explicit OfficeRegistry(const RegistryStore& store);

    // Both the install folder and the version are set.
    bool hasInstallInfo() const;
    // An HTTP update proxy (type "2") with an address.
    bool isUpdateProxySet() const;
    QString readInstallRoot() const;
    // The install folder's parent: the value, normalised ("//", "." and ".." resolved), cut before
    // its last '/' (whole without one); empty without install information.
    QString installRootParent() const;
    // The same cut of any install folder.
    static QString parentOf(const QString& installRoot);

private:
    const RegistryStore& store_;
};

}  // namespace pellora::detect
