#pragma once

#include "core/address/AddressSettings.h"

#include <string>
#include <vector>

namespace pellora {

class NimbException;

// Address candidates of the service hosts.
//
// The account host and the document host each keep an ordered list: the host name itself and IPv4
// addresses from HTTP-DNS (with a per-host cache file in the work folder), else from the downloaded
// address list, else from the built-in list. The maker's HTTP proxy service keeps a list of proxy
// addresses (IPv4:port) from the same sources. Callers try the candidates in turn and report the
// outcome: a working candidate moves to the front, a retryable failure to the back.

// Fills out with the candidates to try for host, best first (maxCount >= 1):
// - a service host while the switch is on: at most maxCount entries of its list, the host name
//   always among them (last once it has failed);
// - the HTTP proxy service host while the switch is on: the first maxCount proxy addresses, or out
//   unchanged when the proxy fallback is forbidden;
// - any other host, or the switch off: host alone.
// A missing or expired list is rebuilt first (network I/O under the list's lock).
void getCandidateAddresses(const std::string& host, int maxCount, std::vector<std::string>& out);

// Moves address to the front of host's list. A host without a list, or an address not in it,
// changes nothing.
void reportAddressSuccess(const std::string& host, const std::string& address);

// Moves address to the back of host's list when error is retryable; else nothing.
void reportAddressFailure(const std::string& host, const std::string& address, const NimbException& error);

// False when the settings store forbids falling back to the maker's HTTP proxies (a non-zero
// "NonHttpProxy" switch).
bool isProxyFallbackAllowed();

// Drops the three lists, so the next request of each host builds its list anew (for example after
// the deployment settings changed).
void resetAddressLists();

}  // namespace pellora
