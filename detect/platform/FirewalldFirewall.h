#pragma once

#include <QString>

#include "platform/IFirewall.h"

namespace pellora::detect {

// The firewall as firewalld keeps it, asked through its own command, which tells every user
// whether the daemon runs ("firewall-cmd --state"): while it runs its zones filter what comes in.
// On: "running"; off: "not running"; -1 when firewalld is not installed or gives another answer
// (one that failed to start, or a question it did not allow). Every profile reads the same state.
class FirewalldFirewall : public IFirewall {
public:
    static constexpr const char* kDefaultProgram = "/usr/bin/firewall-cmd";

    explicit FirewalldFirewall(const QString& program = kDefaultProgram, int timeoutMs = 5000);

    int profileState(FirewallProfile profile) override;

private:
    QString program_;
    int timeoutMs_;
};

}  // namespace pellora::detect
