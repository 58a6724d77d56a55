#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/IFileSigner.h"
#include "platform/IFirewall.h"
#include "platform/IProcessTable.h"
#include "platform/IRunningMark.h"
#include "platform/ISystemClock.h"
#include "platform/IWindowList.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolders.h"

namespace pellora::detect {

// Everything the diagnosis asks of the machine, one object per service; tests replace single
// services.
struct PlatformServices {
    struct Options {
        // Empty: the default file of the settings store.
        QString registryFile;
        QString nftProgram;
        // Empty: $DISPLAY.
        QByteArray display;
        // PEM bundle that signers of program files must chain to; empty: the system's store.
        QString signerCaBundle;
        int terminateGraceMs = 3000;
    };

    // The real services of this machine.
    static PlatformServices forThisMachine(const Options& options);

    std::shared_ptr<ISystemClock> clock;
    std::shared_ptr<IFirewall> firewall;
    std::shared_ptr<IProcessTable> processes;
    std::shared_ptr<IWindowList> windows;
    std::shared_ptr<IRunningMark> runningMark;
    std::shared_ptr<IFileSigner> signer;
    std::shared_ptr<RegistryStore> registry;
    std::shared_ptr<UserFolders> folders;
};

}  // namespace pellora::detect
