/*
 * Builds a host's candidate list from its address list and hands it to an iterator for the
 * attempts. Outcomes go back to the address list under the same host, so they can affect the order
 * later strategies start from.
 */
#include "core/retry/IPStrategy.h"

#include "core/address/AddressLists.h"
#include "core/retry/IpItr.h"
#include "core/retry/ResolverOverrides.h"
#include "core/util/UrlUtil.h"

#include <utility>

namespace pellora {

namespace {

constexpr int kDefaultCandidates = 2;
constexpr int kAddressListCandidates = 6;

}  // namespace

IPStrategy::IPStrategy(const std::string& host, std::vector<std::string> candidates)
    : IPStrategy(host, std::move(candidates), processResolverOverrides()) {}

// The resolver is kept by reference and must outlive the strategy.
IPStrategy::IPStrategy(const std::string& host, std::vector<std::string> candidates,
                       IResolverOverrides& resolver)
    : HostStrategy(kKind, host), candidates_(std::move(candidates)), resolver_(resolver) {}

IPStrategy::~IPStrategy() = default;

std::unique_ptr<RsSniffer> IPStrategy::createIterator() {
    return std::make_unique<IpItr>(getKind(), candidates_, resolver_);
}

// The iterator must still stand on the address that was tried, because current() names the one to
// credit.
void IPStrategy::onSuccess(RsSniffer& iterator) {
    reportAddressSuccess(getHost(), iterator.current());
}

void IPStrategy::onFailure(RsSniffer& iterator, const NimbException& error) {
    reportAddressFailure(getHost(), iterator.current(), error);
}

std::unique_ptr<IPStrategy> createIpStrategy(const std::string& origin, int count) {
    const std::string host = getUrlHost(origin);
    std::vector<std::string> list;
    getCandidateAddresses(host, count, list);
    std::vector<std::string> candidates;
    // With addresses A and B the candidates become A, A, B. An empty list stays empty, as front()
    // needs an element.
    if (!list.empty()) {
        candidates.reserve(list.size() + 1);
        candidates.push_back(list.front());
        candidates.insert(candidates.end(), list.begin(), list.end());
    }
    return std::make_unique<IPStrategy>(host, std::move(candidates));
}

std::unique_ptr<IPStrategy> createDefaultIpStrategy(const std::string& origin) {
    return createIpStrategy(origin, kDefaultCandidates);
}

std::unique_ptr<IPStrategy> createIpListStrategy(const std::string& origin) {
    return createIpStrategy(origin, kAddressListCandidates);
}

}  // namespace pellora
