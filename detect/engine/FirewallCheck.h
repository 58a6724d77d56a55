#pragma once

#include "engine/StepReport.h"

namespace pellora::detect {

class IFirewall;

// Whether the firewall is on: the public, private and domain profiles, read in this order.
class FirewallCheck {
public:
    static StepReport detectFirewall(IFirewall& firewall);
};

}  // namespace pellora::detect
