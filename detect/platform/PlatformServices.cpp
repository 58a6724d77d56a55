/*
 * Builds the concrete service behind each member of PlatformServices and passes on the options
 * that concern it. The result holds shared pointers, so copies of it refer to the same service
 * objects.
 */
#include "platform/PlatformServices.h"

#include "platform/AbstractSocketMark.h"
#include "platform/AuthenticodeSigner.h"
#include "platform/LinuxFirewall.h"
#include "platform/ProcProcessTable.h"
#include "platform/SystemClock.h"
#include "platform/XcbWindowList.h"

namespace pellora::detect {

PlatformServices PlatformServices::forThisMachine(const Options& options) {
    PlatformServices services;
    services.clock = std::make_shared<SystemClock>();
    LinuxFirewall::Sources firewall;
    // An empty nftProgram keeps the default path already set in Sources; assigning it
    // unconditionally would leave the firewall with no program to run.
    if (!options.nftProgram.isEmpty()) {
        firewall.nftProgram = options.nftProgram;
    }
    services.firewall = std::make_shared<LinuxFirewall>(firewall);
    services.processes = std::make_shared<ProcProcessTable>(options.terminateGraceMs);
    services.windows = std::make_shared<XcbWindowList>(options.display);
    services.runningMark = std::make_shared<AbstractSocketMark>();
    services.signer = std::make_shared<AuthenticodeSigner>(options.signerCaBundle);
    services.registry = std::make_shared<RegistryStore>(options.registryFile);
    services.folders = std::make_shared<UserFolders>();
    return services;
}

}  // namespace pellora::detect
