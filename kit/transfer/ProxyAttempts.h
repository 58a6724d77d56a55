#pragma once

#include <functional>
#include <string>

namespace pellora {

class NimbException;

// A transfer that failed on the network may be repeated through the maker's HTTP proxies: when
// the failure is retryable and the configuration allows the fallback.
bool shouldTryThroughProxies(const NimbException& failure);

// Runs attempt once per address of the HTTP proxy service host (at most six, best first) until
// one returns: its result (1 done, -2 cancelled, -1 failed). A retryable failure moves on to the
// next address; any other failure, whatever its type, or no address left, gives -1, so the caller
// reports the failure that made it try the proxies. Each outcome of the network is reported to
// the address list, so a working proxy is tried first next time.
int attemptThroughProxies(const std::function<int(const std::string* proxy)>& attempt);

}  // namespace pellora
