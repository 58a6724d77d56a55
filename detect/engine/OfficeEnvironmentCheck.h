#pragma once

#include <QString>

#include "engine/DetectSettings.h"
#include "engine/OfficeRegistry.h"
#include "engine/SignerCheck.h"
#include "engine/StepReport.h"

namespace pellora::detect {

class RegistryStore;
class UserFolders;
class IFileSigner;

// The office suite's installation on this machine: its update proxy, its settings, its user-data
// and account folders, the signer of its launcher files and its account cache files.
class OfficeEnvironmentCheck {
public:
    OfficeEnvironmentCheck(const RegistryStore& registry, const UserFolders& folders,
                           const IFileSigner& signer, const DetectSettings& settings);

    QString cloudFilesFolder() const;
    QString accountLibraryFolder() const;
    QString accountCacheFolder() const;

    bool checkCloudFilesFolder() const;
    bool checkAccountLibraryFolder() const;
    bool checkInstallRoot(StepReport& report) const;
    StepReport checkAccountCache() const;

    // The checks of the environment step up to the account cache, in their order; the cloud
    // service start that ends the step is the controller's (its lines: cloudServiceReport).
    StepReport detectJovEnvironment() const;
    static StepReport cloudServiceReport(bool started);

private:
    OfficeRegistry registry_;
    const UserFolders& folders_;
    SignerCheck signer_;
    DetectSettings::AccountCache accountCache_;
};

}  // namespace pellora::detect
