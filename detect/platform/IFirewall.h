#pragma once

namespace pellora::detect {

// The three firewall profiles the diagnosis reports on, with their profile type numbers.
enum class FirewallProfile { Domain = 1, Private = 2, Public = 4 };

// The machine's firewall.
class IFirewall {
public:
    virtual ~IFirewall() = default;
    // -1: the state cannot be read; 0: off; 1: on.
    virtual int profileState(FirewallProfile profile) = 0;
};

}  // namespace pellora::detect
