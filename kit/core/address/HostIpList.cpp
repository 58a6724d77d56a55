/*
 * Picks the addresses to try for a request to one host from its ordered list, keeping a place for
 * the host name itself.
 */
#include "core/address/HostIpList.h"

namespace pellora {

HostIpList::HostIpList(const std::string& host, const std::vector<std::string>& addresses, int ttlSeconds)
    : host_(host), list_(host, addresses, ttlSeconds) {}

void HostIpList::getCandidates(const std::string& host, int count, std::vector<std::string>& out) const {
    out.clear();
    if (host != host_) {
        out.push_back(host);
        return;
    }
    bool hostTaken = false;
    for (const std::string& entry : list_.entries()) {
        if (static_cast<int>(out.size()) >= count) {
            break;
        }
        // Last free place: with count 3 and entries a, b, c, host the result is a, b, host.
        if (static_cast<int>(out.size()) == count - 1 && !hostTaken) {
            out.push_back(host_);
            break;
        }
        out.push_back(entry);
        hostTaken = hostTaken || entry == host_;
    }
}

}  // namespace pellora
