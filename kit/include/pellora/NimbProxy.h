#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

// Proxy settings a host hands to INimbConfig::setProxy.
// type: 1 or 2 HTTP, 3 SOCKS4, 4 SOCKS5, anything else no proxy.
// Credentials are used only when both user and password are non-empty.
class PELLORA_EXPORT NimbProxy {
public:
    NimbProxy();
    NimbProxy(const NimbProxy& other);
    NimbProxy& operator=(const NimbProxy& other);
    ~NimbProxy();

    int type;
    std::string host;
    int port;
    std::string user;
    std::string password;
};

}  // namespace pellora
