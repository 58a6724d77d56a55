#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/util/MutexHolder.h"
#include "pellora/INimbConfig.h"
#include "pellora/SignKeyPair.h"

namespace pellora {

// The one implementation of INimbConfig: the kit's settings, in memory only.
class NimbConfig : public INimbConfig {
public:
    static constexpr int kMaxThreadCount = 32;

    static NimbConfig& instance();

    void setContext(std::weak_ptr<INimbContext> context) override;
    void setDoviContext(std::weak_ptr<INimbDoviContext> context) override;
    void setAccountContext(std::weak_ptr<INimbAccountContext> context) override;
    void setProxy(const NimbProxy& proxy) override;
    void setWorkFolder(const std::string& folder) override;
    void setLogLevel(int level) override;
    void setUploadSpeedLimit(int kbPerSecond) override;
    void setDownloadSpeedLimit(int kbPerSecond) override;
    void setInfoCollectEnabled(bool enabled) override;
    void setThreadCount(int poolKind, int count) override;
    void setHttpDnsEnabled(bool enabled) override;
    void setAccessKey(const std::string& accessId, const std::string& secretKey) override;

    // The host's contexts while they live, else the built-in defaults. The caller keeps the
    // returned reference for as long as it uses the context.
    std::shared_ptr<INimbContext> getContext() const;
    std::shared_ptr<INimbDoviContext> getDoviContext() const;
    std::shared_ptr<INimbAccountContext> getAccountContext() const;

    std::string getDoviServer() const;
    std::string getDriveServer() const;
    std::string getAccountServer() const;
    std::string getNoticeServer() const;

    // The work folder, ending with '/'; the temporary folder until the host sets one.
    std::string getWorkFolder();

    std::string getAccessId() const;
    std::string getSecretKey() const;
    // Both halves read under one lock: a concurrent setAccessKey gives the whole old or the whole
    // new pair, never one half of each.
    SignKeyPair getAccessKey() const;

    bool isValidAppPlatformUid(const char* uid) const;
    bool isDoviServerDrive() const;
    bool canUseProxyFallback() const;

    int getUploadThreadCount() const { return uploadThreadCount_; }
    int getDownloadThreadCount() const { return downloadThreadCount_; }
    int getGeneralThreadCount() const { return generalThreadCount_; }
    int getBackgroundThreadCount() const { return backgroundThreadCount_; }

    NimbConfig();
    NimbConfig(const NimbConfig&) = delete;
    NimbConfig& operator=(const NimbConfig&) = delete;

private:
    mutable MutexHolder lock_;  // guards the work folder, the key pair and the context references
    std::weak_ptr<INimbContext> context_;
    std::weak_ptr<INimbDoviContext> doviContext_;
    std::weak_ptr<INimbAccountContext> accountContext_;
    std::string workFolder_;
    std::atomic<int> uploadThreadCount_{8};
    std::atomic<int> downloadThreadCount_{8};
    std::atomic<int> generalThreadCount_{8};
    std::atomic<int> backgroundThreadCount_{4};
    std::string accessId_;
    std::string secretKey_;
    std::vector<std::string> validAppPlatformIds_;
};

// Maps the type of a host's proxy record to the network settings' proxy kind.
int proxyKindOfType(int proxyType);

}  // namespace pellora
