#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/FirewalldFirewall.h"
#include "platform/IFirewall.h"
#include "platform/NftablesFirewall.h"
#include "platform/UfwFirewall.h"

namespace pellora::detect {

// The firewall of this machine as the user who runs the program can read it. The kernel's rule
// set (nft) needs a privilege that an ordinary user lacks; the firewall managers of desktops keep
// a state that any user may read: ufw and firewalld. Each source that can be read counts: on when
// any of them is on, off when one was read and none is on, -1 when none could be read.
//
// Linux filters what comes in with one rule set for every network, where the other platform has
// a profile per kind of network: the domain, private and public profiles all read that one state.
class LinuxFirewall : public IFirewall {
public:
    // Where the sources are read; the defaults are this machine's.
    struct Sources {
        QString nftProgram = NftablesFirewall::kDefaultProgram;
        // ufw's settings file lies below it.
        QString rootFolder = QStringLiteral("/");
        QString systemctlProgram = UfwFirewall::kDefaultSystemctl;
        QString firewallCmdProgram = FirewalldFirewall::kDefaultProgram;
    };

    // This machine's sources.
    LinuxFirewall();
    explicit LinuxFirewall(const Sources& sources);

    int profileState(FirewallProfile profile) override;

private:
    std::vector<std::unique_ptr<IFirewall>> sources_;
};

}  // namespace pellora::detect
