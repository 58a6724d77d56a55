/*
 * Merges three firewall readers into one state, asking them in the order the constructor lists
 * them and stopping at the first that reads on.
 */
#include "platform/LinuxFirewall.h"

#include <algorithm>

namespace pellora::detect {

LinuxFirewall::LinuxFirewall() : LinuxFirewall(Sources()) {}

LinuxFirewall::LinuxFirewall(const Sources& sources) {
    // The cheapest first: the first source that reads "on" decides.
    sources_.push_back(std::make_unique<UfwFirewall>(sources.rootFolder, sources.systemctlProgram));
    sources_.push_back(std::make_unique<NftablesFirewall>(sources.nftProgram));
    sources_.push_back(std::make_unique<FirewalldFirewall>(sources.firewallCmdProgram));
}

int LinuxFirewall::profileState(FirewallProfile profile) {
    int state = -1;
    for (const std::unique_ptr<IFirewall>& source : sources_) {
        const int read = source->profileState(profile);
        if (read == 1) {
            return 1;
        }
        // The highest reading wins: readings of -1, 0 and -1 give 0, and only three times -1
        // leaves -1.
        state = std::max(state, read);
    }
    return state;
}

}  // namespace pellora::detect
