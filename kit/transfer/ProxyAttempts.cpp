#include "transfer/ProxyAttempts.h"

#include <exception>
#include <vector>

#include "core/address/AddressLists.h"
#include "core/config/DeploymentSettings.h"
#include "core/config/NimbConfig.h"
#include "core/transport/NimbException.h"

namespace pellora {

namespace {

constexpr int kMaxProxyAddresses = 6;

}  // namespace

bool shouldTryThroughProxies(const NimbException& failure) {
    return failure.isRetryable() && NimbConfig::instance().canUseProxyFallback();
}

int attemptThroughProxies(const std::function<int(const std::string* proxy)>& attempt) {
    const std::string host = DeploymentSettings::current()->value("hosts/http_proxy_service");
    if (host.empty()) {
        return -1;
    }
    std::vector<std::string> addresses;
    getCandidateAddresses(host, kMaxProxyAddresses, addresses);
    for (const std::string& address : addresses) {
        // Without an address list the host's own name comes back: it is no proxy address.
        if (address == host) {
            continue;
        }
        try {
            const int result = attempt(&address);
            if (result == 1) {
                reportAddressSuccess(host, address);
            }
            return result;
        } catch (const NimbException& e) {
            reportAddressFailure(host, address, e);
            if (!e.isRetryable()) {
                return -1;
            }
        } catch (const std::exception&) {
            // Not a failure of the kit's own kind (a library's error, say): the repeat ends, and
            // the failure that started it is the one reported.
            return -1;
        }
    }
    return -1;
}

}  // namespace pellora
