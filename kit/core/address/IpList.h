#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace pellora {

// An ordered list of addresses with a time-to-live, in trial order. New lists hold their addresses
// shuffled, so clients do not all start on the same one.
class IpList {
public:
    // created := now.
    IpList(const std::vector<std::string>& addresses, int ttlSeconds);
    // For a list whose first entry must stay in place (the host name of a HostIpList).
    IpList(const std::string& first, const std::vector<std::string>& addresses, int ttlSeconds);

    // now - created >= time-to-live, or no entry at all.
    bool isExpired() const;
    bool isExpired(int64_t now) const;

    // out := the first count entries.
    void take(int count, std::vector<std::string>& out) const;

    // The entry equal to address goes to the front (toFront) or to the back; an address not in the
    // list changes nothing.
    void moveAddress(const std::string& address, bool toFront);

    const std::list<std::string>& entries() const { return entries_; }
    int ttl() const { return ttl_; }
    int64_t created() const { return created_; }

    // Seconds since 1970.
    static int64_t now();

private:
    std::list<std::string> entries_;
    int ttl_;
    int64_t created_;
};

}  // namespace pellora
