#pragma once

namespace pellora {

// Whether the machine has a network connection: an interface other than loopback is up and
// running. A failure while offline is never worth another attempt.
bool isNetworkAlive();

// Tests force the answer; kNetworkAliveSystem returns to asking the system.
enum NetworkAliveOverride { kNetworkAliveSystem = -1, kNetworkAliveNo = 0, kNetworkAliveYes = 1 };
void setNetworkAliveOverride(NetworkAliveOverride value);

}  // namespace pellora
