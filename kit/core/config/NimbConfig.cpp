/*
 * Keeps the kit's settings in memory and works out server addresses from the host's contexts or
 * the built-in defaults. Contexts are held by weak reference and locked afresh at each getter
 * call, so one that the host releases gives way to the default at the next call. Proxy, speed
 * limits, log level and similar switches are passed on to other settings modules. The key pair is
 * copied from DeploymentSettings once, at construction; a later DeploymentSettings::load() leaves
 * it alone but does change the notice server.
 */
#include "core/config/NimbConfig.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/address/AddressSettings.h"
#include "core/config/DefaultContexts.h"
#include "core/config/DeploymentSettings.h"
#include "core/logging/LogSettings.h"
#include "core/transport/NetworkSettings.h"
#include "core/usage/InfoCollectSwitch.h"
#include "core/util/FileUtil.h"

namespace pellora {

namespace {

using Guard = std::lock_guard<MutexHolder>;

template <typename T>
std::shared_ptr<T> staticReference(T& object) {
    // A non-owning reference to a built-in object that lives until exit.
    return std::shared_ptr<T>(std::shared_ptr<void>(), &object);
}

// Contexts may return null, from which a std::string must not be built.
std::string textOrEmpty(const char* text) {
    return text ? std::string(text) : std::string();
}

void appendSeparator(std::string& folder) {
    // "/tmp" becomes "/tmp/". An empty folder stays empty, since adding a slash would turn it into
    // the root.
    if (!folder.empty() && folder.back() != '/') {
        folder.push_back('/');
    }
}

}  // namespace

// Types 1 and 2 both mean an HTTP proxy; a type outside 1 to 4 means no proxy.
int proxyKindOfType(int proxyType) {
    switch (proxyType) {
        case 1:
        case 2:
            return kProxyHttp;
        case 3:
            return kProxySocks4;
        case 4:
            return kProxySocks5;
        default:
            return kProxyNone;
    }
}

NimbConfig& NimbConfig::instance() {
    static NimbConfig config;
    return config;
}

NimbConfig::NimbConfig() {
    initLogging();
    // getWorkFolder() also stores the temporary folder in workFolder_, so the cache folder and the
    // work folder start out the same.
    setHostCacheFolder(getWorkFolder());
    validAppPlatformIds_ = {"android-suite",     "pc-suite",         "ios-suite",    "pc-jovwork",
                            "android-jovwork",   "pc_rurudid",       "pellora-demo", "pellora-test",
                            "pellora-open-demo", "pellora-open-test"};
    auto deployment = DeploymentSettings::current();
    accessId_ = deployment->accessId();
    secretKey_ = deployment->secretKey();
}

void NimbConfig::setContext(std::weak_ptr<INimbContext> context) {
    Guard guard(lock_);
    context_ = std::move(context);
}

void NimbConfig::setDoviContext(std::weak_ptr<INimbDoviContext> context) {
    Guard guard(lock_);
    doviContext_ = std::move(context);
}

void NimbConfig::setAccountContext(std::weak_ptr<INimbAccountContext> context) {
    Guard guard(lock_);
    accountContext_ = std::move(context);
}

void NimbConfig::setProxy(const NimbProxy& proxy) {
    NetworkSettings::instance().setProxy(proxy.host, proxy.port, proxy.user, proxy.password,
                                         proxyKindOfType(proxy.type));
}

void NimbConfig::setWorkFolder(const std::string& folder) {
    // A missing folder is created first. If it still is not a directory, the call changes nothing
    // and the previous work folder stays in force.
    if (!isDirectory(folder)) {
        makePath(folder);
    }
    if (folder.empty() || !isDirectory(folder)) {
        return;
    }
    Guard guard(lock_);
    workFolder_ = folder;
    appendSeparator(workFolder_);
    // Done while the lock is held, so two concurrent calls cannot leave the cache folder and the
    // work folder different.
    setHostCacheFolder(workFolder_);
}

void NimbConfig::setLogLevel(int level) {
    // Levels 0 and 1 pass through; any other level, negative ones included, becomes 255.
    setLogThreshold(level == 0 ? 0 : level == 1 ? 1 : 255);
}

void NimbConfig::setUploadSpeedLimit(int kbPerSecond) {
    NetworkSettings::instance().setUploadSpeedLimit(kbPerSecond);
}

void NimbConfig::setDownloadSpeedLimit(int kbPerSecond) {
    NetworkSettings::instance().setDownloadSpeedLimit(kbPerSecond);
}

void NimbConfig::setInfoCollectEnabled(bool enabled) {
    setInfoCollectSend(enabled);
}

void NimbConfig::setThreadCount(int poolKind, int count) {
    // Zero and negative counts leave the pool's setting as it was; large ones are capped, so 100
    // becomes 32.
    if (count <= 0) {
        return;
    }
    count = std::min(count, kMaxThreadCount);
    switch (poolKind) {
        case kUploadPool:
            uploadThreadCount_ = count;
            break;
        case kDownloadPool:
            downloadThreadCount_ = count;
            break;
        case kGeneralPool:
            generalThreadCount_ = count;
            break;
        case kBackgroundPool:
            backgroundThreadCount_ = count;
            break;
        default:
            break;
    }
}

void NimbConfig::setHttpDnsEnabled(bool enabled) {
    // The qualifier selects the free function. Without it the name would find this member and call
    // itself without end.
    pellora::setHttpDnsEnabled(enabled);
}

void NimbConfig::setAccessKey(const std::string& accessId, const std::string& secretKey) {
    Guard guard(lock_);
    accessId_ = accessId;
    secretKey_ = secretKey;
}

// The strong reference is declared outside the locked block, so if it becomes the last one, the
// host's context is not destroyed under lock_. The default is also looked up after the lock is
// released.
std::shared_ptr<INimbContext> NimbConfig::getContext() const {
    std::shared_ptr<INimbContext> context;
    {
        Guard guard(lock_);
        context = context_.lock();
    }
    return context ? context : staticReference<INimbContext>(DefaultNimbContext::instance());
}

std::shared_ptr<INimbDoviContext> NimbConfig::getDoviContext() const {
    std::shared_ptr<INimbDoviContext> context;
    {
        Guard guard(lock_);
        context = doviContext_.lock();
    }
    return context ? context : staticReference<INimbDoviContext>(DefaultNimbDoviContext::instance());
}

std::shared_ptr<INimbAccountContext> NimbConfig::getAccountContext() const {
    std::shared_ptr<INimbAccountContext> context;
    {
        Guard guard(lock_);
        context = accountContext_.lock();
    }
    return context ? context : staticReference<INimbAccountContext>(DefaultNimbAccountContext::instance());
}

std::string NimbConfig::getDoviServer() const {
    // The temporary shared pointer lives to the end of the full expression, so the text is copied
    // before the context can go away.
    return textOrEmpty(getDoviContext()->getDoviServer());
}

std::string NimbConfig::getDriveServer() const {
    return textOrEmpty(getDoviContext()->getDriveServer());
}

std::string NimbConfig::getAccountServer() const {
    return textOrEmpty(getAccountContext()->getAccountServer());
}

std::string NimbConfig::getNoticeServer() const {
    return builtInServerUrl(DeploymentSettings::current()->noticeHost());
}

std::string NimbConfig::getWorkFolder() {
    Guard guard(lock_);
    // If no temporary folder is found, the member stays empty and the next call tries again.
    if (workFolder_.empty()) {
        std::string temp;
        if (getTempFolderUtf8(temp)) {
            workFolder_ = temp;
            appendSeparator(workFolder_);
        }
    }
    return workFolder_;
}

std::string NimbConfig::getAccessId() const {
    Guard guard(lock_);
    return accessId_;
}

std::string NimbConfig::getSecretKey() const {
    Guard guard(lock_);
    return secretKey_;
}

SignKeyPair NimbConfig::getAccessKey() const {
    Guard guard(lock_);
    return SignKeyPair(accessId_, secretKey_);
}

bool NimbConfig::isValidAppPlatformUid(const char* uid) const {
    if (!uid) {
        return false;
    }
    // The match is exact and case-sensitive. The list is filled in the constructor and not changed
    // afterwards, so it is read without the lock.
    return std::find(validAppPlatformIds_.begin(), validAppPlatformIds_.end(), uid) !=
           validAppPlatformIds_.end();
}

// Compares the document server in force with the built-in drive address, not with the drive
// address of the host's context. The empty check keeps two unset addresses from counting as a
// match.
bool NimbConfig::isDoviServerDrive() const {
    const std::string drive = textOrEmpty(DefaultNimbDoviContext::instance().getDriveServer());
    return !drive.empty() && getDoviServer() == drive;
}

bool NimbConfig::canUseProxyFallback() const {
    return !isDoviServerDrive() && !NetworkSettings::instance().hasProxy();
}

}  // namespace pellora
