#pragma once

#include <memory>
#include <string>

#include "pellora/INimbContext.h"
#include "pellora/NimbProxy.h"

namespace pellora {

// The kit's process-wide configuration, owned by the kit and reached through INimbModule::getConfig.
// Contexts are held weakly: once the host releases one, the kit falls back to its built-in default.
class INimbConfig {
public:
    // Pool kinds of setThreadCount.
    enum ThreadPoolKind { kUploadPool = 0, kDownloadPool = 1, kGeneralPool = 2, kBackgroundPool = 3 };

    virtual ~INimbConfig() {}
    virtual void setContext(std::weak_ptr<INimbContext> context) = 0;
    virtual void setDoviContext(std::weak_ptr<INimbDoviContext> context) = 0;
    virtual void setAccountContext(std::weak_ptr<INimbAccountContext> context) = 0;
    virtual void setProxy(const NimbProxy& proxy) = 0;
    virtual void setWorkFolder(const std::string& folder) = 0;
    virtual void setLogLevel(int level) = 0;
    virtual void setUploadSpeedLimit(int kbPerSecond) = 0;
    virtual void setDownloadSpeedLimit(int kbPerSecond) = 0;
    virtual void setInfoCollectEnabled(bool enabled) = 0;
    virtual void setThreadCount(int poolKind, int count) = 0;
    virtual void setHttpDnsEnabled(bool enabled) = 0;
    virtual void setAccessKey(const std::string& accessId, const std::string& secretKey) = 0;
};

}  // namespace pellora
