#pragma once

#include "core/address/IpList.h"

#include <string>
#include <vector>

namespace pellora {

// The candidates of one service host: the host name itself, then its addresses (shuffled).
class HostIpList {
public:
    HostIpList(const std::string& host, const std::vector<std::string>& addresses, int ttlSeconds);

    const std::string& host() const { return host_; }
    bool isExpired() const { return list_.isExpired(); }
    bool isExpired(int64_t now) const { return list_.isExpired(now); }

    // out := [host] for a host other than this list's. Else at most count entries in list order,
    // where the count-th place goes to the host name unless it is among the first count - 1: the
    // host name is always a candidate, first while it works, last once it has failed.
    void getCandidates(const std::string& host, int count, std::vector<std::string>& out) const;

    void moveAddress(const std::string& address, bool toFront) { list_.moveAddress(address, toFront); }

    const IpList& list() const { return list_; }

private:
    std::string host_;
    IpList list_;
};

}  // namespace pellora
