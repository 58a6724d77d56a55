#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace pellora {

// Proxy kinds of the network settings.
enum ProxyKind { kProxyNone = 0, kProxyHttp = 1, kProxySocks4 = 2, kProxySocks5 = 3 };

struct ProxySettings {
    int kind = kProxyNone;
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
};

// Process-wide proxy and speed limits, written by the configuration and read by every exchange
// when it starts. Limits are KB/s; 0 means unlimited.
class NetworkSettings {
public:
    static NetworkSettings& instance();

    void setUploadSpeedLimit(int kbPerSecond) { uploadSpeedLimit_ = kbPerSecond; }
    void setDownloadSpeedLimit(int kbPerSecond) { downloadSpeedLimit_ = kbPerSecond; }
    int getUploadSpeedLimit() const { return uploadSpeedLimit_; }
    int getDownloadSpeedLimit() const { return downloadSpeedLimit_; }

    // Replaces the whole proxy record at once, empty texts included.
    void setProxy(std::string host, int port, std::string user, std::string password, int kind);
    ProxySettings getProxy() const;
    bool hasProxy() const;

    // libcurl's process-wide start and clean-up, run by the module's start-up and last release.
    bool globalInit();
    void globalCleanup();

private:
    NetworkSettings() = default;

    std::atomic<int> uploadSpeedLimit_{0};
    std::atomic<int> downloadSpeedLimit_{0};
    ProxySettings proxy_;
    mutable std::mutex proxyLock_;
};

}  // namespace pellora
