#pragma once

#include "core/address/HostIpList.h"
#include "core/address/IpList.h"

#include <memory>
#include <string>
#include <vector>

namespace pellora {

class JsonQtDocument;

// Where address lists come from, in order: HTTP-DNS (with its cache file), the downloadable
// address list, the deployment's built-in lists. Only well-formed entries are taken: IPv4 address
// texts for a service host, IPv4:port for the proxy list, so no answer can steer a request to some
// other host name.

// Both built-in lists and the downloaded list live this long.
constexpr int kAddressListTtl = 86400;

// Dotted-quad IPv4 address text.
bool isIpv4Address(const std::string& text);
// IPv4 address text, ':' and a port from 1 to 65535.
bool isProxyAddress(const std::string& text);

// GET https://<address list host>/account/iplist.json; true when it answered JSON.
bool downloadIpListJson(JsonQtDocument& out);

// Each returns null when the source yields no usable entry; the folder is the cache folder.
std::unique_ptr<HostIpList> resolveHostByHttpDns(const std::string& host, const std::string& folder);
std::unique_ptr<HostIpList> hostIpListFromCdn(const std::string& host);
// Never null: the host name alone when no address is built in.
std::unique_ptr<HostIpList> fixedHostIpList(const std::string& host);

std::unique_ptr<IpList> resolveProxyServiceByHttpDns(const std::string& proxyServiceHost,
                                                     const std::string& folder);
std::unique_ptr<IpList> proxyListFromCdn();
// Never null; empty when no proxy is built in.
std::unique_ptr<IpList> fixedProxyList();

// The first source that yields a list.
std::unique_ptr<HostIpList> rebuildHostIpList(const std::string& host, const std::string& folder);
std::unique_ptr<IpList> rebuildProxyList(const std::string& proxyServiceHost, const std::string& folder);

}  // namespace pellora
