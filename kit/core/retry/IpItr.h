#pragma once

#include "core/retry/RsSniffer.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pellora {

class IResolverOverrides;

// Longer than 6 characters, a decimal digit first and last: an address rather than a host name.
bool looksLikeIp(const std::string& text);

// Walks an IPStrategy's candidates in order. Applying a candidate X to a request whose URL names
// host N:
// - through a proxy, without an active resolver hook, for a candidate that is a host name, or for
//   a URL that already names an address: no hook answer for N remains, and an address X pins the
//   connection to X (the host name itself connects as usual). The URL keeps N, so TLS still checks
//   the service's name;
// - else the hook answers N with X for this process and libcurl's name cache is bypassed, so the
//   lookup of this attempt reaches the hook.
class IpItr : public RsSniffer {
public:
    // candidates and resolver must outlive the iterator.
    IpItr(int kind, const std::vector<std::string>& candidates, IResolverOverrides& resolver);
    ~IpItr() override;

    // Past the last candidate nothing changes.
    void apply(Request& request) override;
    bool hasNext() const override { return position_ < candidates_.size(); }
    std::string current() const override { return current_; }

private:
    const std::vector<std::string>& candidates_;
    IResolverOverrides& resolver_;
    std::size_t position_ = 0;
    std::string current_;
};

}  // namespace pellora
