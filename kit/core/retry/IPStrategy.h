#pragma once

#include "core/retry/HostStrategy.h"

#include <memory>
#include <string>
#include <vector>

namespace pellora {

class IResolverOverrides;

// Tries a host's address candidates in order and reports each outcome to the host's address list,
// which moves a working address to the front and a failing one to the back.
class IPStrategy : public HostStrategy {
public:
    static constexpr int kKind = 0x2001;

    IPStrategy(const std::string& host, std::vector<std::string> candidates);
    IPStrategy(const std::string& host, std::vector<std::string> candidates, IResolverOverrides& resolver);
    ~IPStrategy() override;

    // An IpItr over the candidates.
    std::unique_ptr<RsSniffer> createIterator() override;
    void onSuccess(RsSniffer& iterator) override;
    void onFailure(RsSniffer& iterator, const NimbException& error) override;

    const std::vector<std::string>& getCandidates() const { return candidates_; }

private:
    std::vector<std::string> candidates_;
    IResolverOverrides& resolver_;
};

// The strategy for the host of origin (scheme://host) with the first count candidates of its
// address list. The best candidate comes twice, so it gets a second chance before the others.
std::unique_ptr<IPStrategy> createIpStrategy(const std::string& origin, int count);
// 2 candidates: every request without the address-list flag.
std::unique_ptr<IPStrategy> createDefaultIpStrategy(const std::string& origin);
// 6 candidates: requests with the address-list flag.
std::unique_ptr<IPStrategy> createIpListStrategy(const std::string& origin);

}  // namespace pellora
