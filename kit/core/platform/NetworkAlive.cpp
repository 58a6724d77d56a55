/*
 * Answers from a process-wide atomic override or, when none is forced, from the flags of the
 * network interfaces that getifaddrs lists.
 */
#include "core/platform/NetworkAlive.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <atomic>

namespace pellora {

namespace {
std::atomic<int> aliveOverride{kNetworkAliveSystem};
}

void setNetworkAliveOverride(NetworkAliveOverride value) {
    aliveOverride = value;
}

bool isNetworkAlive() {
    const int forced = aliveOverride;
    if (forced != kNetworkAliveSystem) {
        return forced == kNetworkAliveYes;
    }
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        return false;
    }
    bool alive = false;
    // One matching interface is enough. Only its state counts, so a link to a network without
    // internet access also gives true.
    for (const ifaddrs* entry = interfaces; entry && !alive; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        alive = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(interfaces);
    return alive;
}

}  // namespace pellora
