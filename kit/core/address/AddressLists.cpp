/*
 * Gives requests an ordered choice of addresses for the service hosts and reorders it by the
 * outcomes callers report. A host name is first matched against the current deployment settings to
 * find its slot, and each slot pairs a lock with a lazily built list. Asking for candidates builds
 * or renews the list, success and failure reports only reorder an existing one, and a reset
 * empties the slots so that the next request starts over.
 */
#include "core/address/AddressLists.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "core/address/AddressSources.h"
#include "core/address/HostIpList.h"
#include "core/address/IpList.h"
#include "core/config/DeploymentSettings.h"
#include "core/platform/RegistryStore.h"
#include "core/transport/NimbException.h"
#include "core/util/MutexHolder.h"

namespace pellora {

namespace {

constexpr const char* kProxySwitchKey = "HKEY_CURRENT_USER\\Software\\Trevassa\\veruzude\\";
constexpr const char* kProxySwitchValue = "NonHttpProxy";

// The lock guards both the pointer and the list behind it, so hold it for the null check as well
// as for the use.
struct HostSlot {
    MutexHolder lock;
    std::unique_ptr<HostIpList> list;
};

struct ProxySlot {
    MutexHolder lock;
    std::unique_ptr<IpList> list;
};

// The lists are never destroyed: a request still running at exit may ask for its candidates.
HostSlot& accountSlot() {
    static HostSlot* slot = new HostSlot;
    return *slot;
}

HostSlot& documentSlot() {
    static HostSlot* slot = new HostSlot;
    return *slot;
}

ProxySlot& proxySlot() {
    static ProxySlot* slot = new ProxySlot;
    return *slot;
}

// A configured host name equal to host; an unset name matches nothing.
bool isNamed(const std::string& configured, const std::string& host) {
    return !configured.empty() && configured == host;
}

// Both comparisons use the same settings object, so they can't mix old and new settings. The
// account host is tested first, so if both settings hold the same name, the account slot serves
// it.
HostSlot* serviceSlotOf(const std::string& host) {
    const auto deployment = DeploymentSettings::current();
    if (isNamed(deployment->text(DeploymentSettings::kAccountHostKey), host)) {
        return &accountSlot();
    }
    if (isNamed(deployment->text(DeploymentSettings::kDocumentHostKey), host)) {
        return &documentSlot();
    }
    return nullptr;
}

bool isProxyServiceHost(const std::string& host) {
    return isNamed(DeploymentSettings::current()->text("hosts/http_proxy_service"), host);
}

}  // namespace

void getCandidateAddresses(const std::string& host, int maxCount, std::vector<std::string>& out) {
    if (isHttpDnsEnabled()) {
        if (HostSlot* slot = serviceSlotOf(host)) {
            // The folder is fetched before the slot is locked, so its own lock is not taken while
            // this one is held.
            const std::string folder = getHostCacheFolder();
            std::lock_guard<MutexHolder> guard(slot->lock);
            // A list of another name is left from settings that changed since it was built.
            if (!slot->list || slot->list->isExpired() || slot->list->host() != host) {
                // The rebuild ends with a fixed list that is not null, so the list can be used
                // right after it without another check.
                slot->list = rebuildHostIpList(host, folder);
            }
            slot->list->getCandidates(host, maxCount, out);
            return;
        }
        if (isProxyServiceHost(host)) {
            const std::string folder = getHostCacheFolder();
            ProxySlot& slot = proxySlot();
            std::lock_guard<MutexHolder> guard(slot.lock);
            // Asked on each request, even when a list is ready, so a changed switch takes effect
            // without a reset.
            if (isProxyFallbackAllowed()) {
                if (!slot.list || slot.list->isExpired()) {
                    slot.list = rebuildProxyList(host, folder);
                }
                slot.list->take(maxCount, out);
            }
            return;
        }
    }
    out.assign(1, host);
}

namespace {

// Does not build a list: with an empty slot the report is dropped. The HTTP-DNS switch is not
// consulted, so a list built before it was turned off can still be reordered.
void moveInList(const std::string& host, const std::string& address, bool toFront) {
    if (HostSlot* slot = serviceSlotOf(host)) {
        std::lock_guard<MutexHolder> guard(slot->lock);
        if (slot->list) {
            slot->list->moveAddress(address, toFront);
        }
        return;
    }
    if (isProxyServiceHost(host)) {
        ProxySlot& slot = proxySlot();
        std::lock_guard<MutexHolder> guard(slot.lock);
        if (slot.list) {
            slot.list->moveAddress(address, toFront);
        }
    }
}

}  // namespace

void reportAddressSuccess(const std::string& host, const std::string& address) {
    moveInList(host, address, true);
}

void reportAddressFailure(const std::string& host, const std::string& address, const NimbException& error) {
    if (error.isRetryable()) {
        moveInList(host, address, false);
    }
}

bool isProxyFallbackAllowed() {
    const std::optional<long long> value = readRegistryInt(kProxySwitchKey, kProxySwitchValue);
    // Only a DWORD counts: a value that needs more than 32 bits is of another size.
    const bool isDword = value && *value >= INT32_MIN && *value <= static_cast<long long>(UINT32_MAX);
    // Absent, 0 and 5000000000 (too large for 32 bits) all allow the fallback; 1 and 4294967295
    // forbid it.
    return !isDword || *value == 0;
}

void resetAddressLists() {
    // One slot is locked at a time and released before the next, so the reset is not atomic across
    // the lists. It waits for a rebuild in progress on a slot.
    for (HostSlot* slot : {&accountSlot(), &documentSlot()}) {
        std::lock_guard<MutexHolder> guard(slot->lock);
        slot->list.reset();
    }
    std::lock_guard<MutexHolder> guard(proxySlot().lock);
    proxySlot().list.reset();
}

}  // namespace pellora
