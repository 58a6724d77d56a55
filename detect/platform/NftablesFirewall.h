#pragma once

#include <QByteArray>
#include <QString>

#include "platform/IFirewall.h"

namespace pellora::detect {

// The firewall as nftables holds it. Linux has one rule set where the other platform has three
// profiles, so every profile reads the same state: on when an input hook chain of the ip, ip6 or
// inet family drops by policy. The rule set is read with "nft -j list ruleset" (a fixed argument
// list); when nft is missing, fails (no right to read the rule set) or does not answer in time,
// the state cannot be read.
class NftablesFirewall : public IFirewall {
public:
    static constexpr const char* kDefaultProgram = "/usr/sbin/nft";

    explicit NftablesFirewall(const QString& program = kDefaultProgram, int timeoutMs = 5000);

    int profileState(FirewallProfile profile) override;

    // -1, 0 or 1 for the JSON text of a rule set.
    static int stateOfRuleset(const QByteArray& json);

private:
    QString program_;
    int timeoutMs_;
};

}  // namespace pellora::detect
