/*
 * Builds the address lists for the service hosts and the HTTP proxies from three sources in
 * falling order: HTTP-DNS, a downloaded JSON list and the deployment settings. Entries from each
 * source pass the same validity check, IPv4 for hosts and IPv4 with port for proxies. A source
 * that yields nothing usable returns null, which sends the rebuild functions on to the next one,
 * and the last source returns a list in any case.
 */
#include "core/address/AddressSources.h"

#include <arpa/inet.h>

#include <cctype>

#include "core/address/HttpDns.h"
#include "core/config/DeploymentSettings.h"
#include "core/json/JsonGetters.h"
#include "core/json/JsonQtDocument.h"
#include "core/transport/Request.h"
#include "core/util/TextUtil.h"

namespace pellora {

namespace {

constexpr const char* kAddressListPath = "/account/iplist.json";
// A short wait: the list is downloaded under the list's lock while requests queue behind it.
constexpr int kDownloadTotalTimeout = 10;
constexpr int kDownloadConnectTimeout = 5;

using Accept = AddressFilter;

// Keeps the order of the input, which matters because callers try addresses in list order.
// Duplicates stay in.
std::vector<std::string> acceptedOnly(const std::vector<std::string>& entries, Accept accept) {
    std::vector<std::string> kept;
    for (const std::string& entry : entries) {
        if (accept(entry)) {
            kept.push_back(entry);
        }
    }
    return kept;
}

// A comma-separated deployment setting.
std::vector<std::string> builtInList(const char* key, Accept accept) {
    std::vector<std::string> pieces;
    splitString(DeploymentSettings::current()->value(key), ',', pieces);
    for (std::string& piece : pieces) {
        piece = trim(piece);
    }
    return acceptedOnly(pieces, accept);
}

std::vector<std::string> downloadedList(const char* member, Accept accept) {
    JsonQtDocument document;
    // A failed download and a list without valid entries both end as an empty vector, so callers
    // need just one check.
    if (!downloadIpListJson(document)) {
        return {};
    }
    std::vector<std::string> entries;
    getJsonAsStringArray(document.root(), member, entries);
    return acceptedOnly(entries, accept);
}

}  // namespace

bool isIpv4Address(const std::string& text) {
    // inet_pton stops at the first zero byte, which a JSON text can carry as "\u0000".
    in_addr address{};
    return text.find('\0') == std::string::npos && inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool isProxyAddress(const std::string& text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || !isIpv4Address(text.substr(0, colon))) {
        return false;
    }
    const std::string port = text.substr(colon + 1);
    // At most five digits means at most 99999, so the stoi below can't overflow; the range check
    // then drops values such as 70000.
    if (port.empty() || port.size() > 5) {
        return false;
    }
    // stoi alone would accept "+80" or " 80" and ignore trailing text, so each character has to be
    // a digit first.
    for (unsigned char c : port) {
        if (!std::isdigit(c)) {
            return false;
        }
    }
    const int value = std::stoi(port);
    return value >= 1 && value <= 65535;
}

// Returns true only for a successful response whose body parses. No configured host, a thrown
// standard exception, an error status and broken JSON all give false, so the caller can move on to
// the built-in list.
bool downloadIpListJson(JsonQtDocument& out) {
    const std::string host = DeploymentSettings::current()->value("lists/address_list_host");
    if (host.empty()) {
        return false;
    }
    try {
        Request request("");
        request.setUrl("https://" + host + kAddressListPath);
        request.setGet();
        request.setTimeouts(kDownloadTotalTimeout, kDownloadConnectTimeout);
        HttpResponse response = request.perform();
        return response.isSuccess() && out.parse(response.getBody());
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<HostIpList> resolveHostByHttpDns(const std::string& host, const std::string& folder) {
    std::vector<std::string> found;
    int ttl = 0;
    // The validity check goes into the resolver and is applied again to what it found. The list
    // lives for the ttl reported there, while the other two sources use the fixed kAddressListTtl.
    if (!resolveByHttpDns(HttpDnsSettings::fromDeployment(), host, isIpv4Address, found, ttl, folder)) {
        return nullptr;
    }
    const std::vector<std::string> addresses = acceptedOnly(found, isIpv4Address);
    return addresses.empty() ? nullptr : std::make_unique<HostIpList>(host, addresses, ttl);
}

std::unique_ptr<HostIpList> hostIpListFromCdn(const std::string& host) {
    const std::vector<std::string> addresses = downloadedList("ips", isIpv4Address);
    // The downloaded addresses are not tied to a name in the JSON: the same "ips" array serves
    // whichever host is asked for.
    return addresses.empty() ? nullptr : std::make_unique<HostIpList>(host, addresses, kAddressListTtl);
}

// Not null even when the setting holds no valid address, which is what lets rebuildHostIpList
// promise a list.
std::unique_ptr<HostIpList> fixedHostIpList(const std::string& host) {
    return std::make_unique<HostIpList>(host, builtInList("lists/addresses", isIpv4Address), kAddressListTtl);
}

// Same steps as resolveHostByHttpDns, but entries need a port and the result is a plain IpList
// without a host name.
std::unique_ptr<IpList> resolveProxyServiceByHttpDns(const std::string& proxyServiceHost,
                                                     const std::string& folder) {
    std::vector<std::string> found;
    int ttl = 0;
    if (!resolveByHttpDns(HttpDnsSettings::fromDeployment(), proxyServiceHost, isProxyAddress, found, ttl,
                          folder)) {
        return nullptr;
    }
    const std::vector<std::string> proxies = acceptedOnly(found, isProxyAddress);
    return proxies.empty() ? nullptr : std::make_unique<IpList>(proxies, ttl);
}

std::unique_ptr<IpList> proxyListFromCdn() {
    const std::vector<std::string> proxies = downloadedList("proxy", isProxyAddress);
    return proxies.empty() ? nullptr : std::make_unique<IpList>(proxies, kAddressListTtl);
}

std::unique_ptr<IpList> fixedProxyList() {
    return std::make_unique<IpList>(builtInList("lists/proxies", isProxyAddress), kAddressListTtl);
}

// The order decides the cost too: each later source is tried only after the earlier one gave null,
// so a rebuild may wait for two network attempts in a row while the caller holds the slot's lock.
std::unique_ptr<HostIpList> rebuildHostIpList(const std::string& host, const std::string& folder) {
    if (auto list = resolveHostByHttpDns(host, folder)) {
        return list;
    }
    if (auto list = hostIpListFromCdn(host)) {
        return list;
    }
    return fixedHostIpList(host);
}

std::unique_ptr<IpList> rebuildProxyList(const std::string& proxyServiceHost, const std::string& folder) {
    if (auto list = resolveProxyServiceByHttpDns(proxyServiceHost, folder)) {
        return list;
    }
    if (auto list = proxyListFromCdn()) {
        return list;
    }
    // May be an empty list, but not null, so the caller can take from it directly.
    return fixedProxyList();
}

}  // namespace pellora
