#include "core/transport/NetworkSettings.h"

#include "core/transport/CurlHandlePool.h"

#include <curl/curl.h>

namespace pellora {

NetworkSettings& NetworkSettings::instance() {
    // Never destroyed: every exchange reads it, also one still running at exit.
    static NetworkSettings* settings = new NetworkSettings;
    return *settings;
}

void NetworkSettings::setProxy(std::string host, int port, std::string user, std::string password, int kind) {
    std::lock_guard<std::mutex> guard(proxyLock_);
    proxy_.kind = kind;
    proxy_.host = std::move(host);
    proxy_.port = port;
    proxy_.user = std::move(user);
    proxy_.password = std::move(password);
}

ProxySettings NetworkSettings::getProxy() const {
    std::lock_guard<std::mutex> guard(proxyLock_);
    return proxy_;
}

bool NetworkSettings::hasProxy() const {
    std::lock_guard<std::mutex> guard(proxyLock_);
    return proxy_.kind != kProxyNone;
}

bool NetworkSettings::globalInit() {
    return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
}

void NetworkSettings::globalCleanup() {
    // Pooled handles must go before libcurl's own state does.
    clearCurlHandlePool();
    curl_global_cleanup();
}

}  // namespace pellora
