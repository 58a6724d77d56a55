/*
 * Brings up the kit's module, from a shared library or from an entry point linked in, and ties its
 * life to one object. Construction leaves either a module or, for a library that cannot be used, a
 * failure text; the calls that configure or release the module dereference it unchecked, so
 * callers test module() first. The two context classes hand out pointers into strings they own,
 * and they are destroyed as members only after the destructor body has finished with the module
 * and the library.
 */
#include "support/KitHost.h"

#include <dlfcn.h>

#include <utility>

namespace pellora::test {

namespace {

// An empty text becomes null; otherwise the pointer borrows from text and is valid only while that
// string lives unchanged, which the const members below ensure.
const char* orNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

}  // namespace

class KitHost::Servers : public INimbAccountContext, public INimbDoviContext {
public:
    Servers(std::string account, std::string dovi, std::string drive)
        : account_(std::move(account)), dovi_(std::move(dovi)), drive_(std::move(drive)) {}
    const char* getAccountServer() override { return account_.c_str(); }
    const char* getDoviServer() override { return orNull(dovi_); }
    const char* getDriveServer() override { return orNull(drive_); }
    const char* getSecurityDocServer() override { return nullptr; }
    const char* getOpenApiServer() override { return nullptr; }

private:
    const std::string account_;
    const std::string dovi_;
    const std::string drive_;
};

class KitHost::Identity : public INimbContext {
public:
    explicit Identity(HostIdentity identity) : identity_(std::move(identity)) {}
    const char* getPlatform() override { return "linux-x64"; }
    const char* getLanguage() override { return "en-US"; }
    const char* getAppName() override { return identity_.appName.c_str(); }
    const char* getAppVersion() override { return identity_.appVersion.c_str(); }
    const char* getAppChannel() override { return nullptr; }
    const char* getDeviceId() override { return identity_.deviceId.c_str(); }
    const char* getDeviceName() override { return nullptr; }
    const char* getDeviceType() override { return "pc"; }
    const char* getReservedValue() override { return nullptr; }
    const char* getClientVersion() override { return nullptr; }
    const char* getUserAgentCookie() override { return nullptr; }
    const char* getAppPlatformUId() override { return identity_.platformUId.c_str(); }

private:
    const HostIdentity identity_;
};

KitHost::KitHost(const std::string& libraryPath) {
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
    // library's symbols out of the lookups of libraries loaded afterwards.
    library_ = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        failure_ = std::string("cannot load the kit: ") + dlerror();
        return;
    }
    const auto entry = reinterpret_cast<ModuleEntry>(dlsym(library_, "GetNimbModule"));
    // The library stays open on this path, and the destructor closes it.
    if (entry == nullptr) {
        failure_ = "the kit exports no GetNimbModule";
        return;
    }
    module_ = entry();
}

KitHost::KitHost(ModuleEntry entry) : module_(entry()) {}

KitHost::~KitHost() {
    if (module_ != nullptr && !released_) {
        module_->release();
    }
    if (library_ != nullptr) {
        dlclose(library_);
    }
}

INimbConfig* KitHost::start(const std::string& workFolder) {
    INimbConfig* config = module_->getConfig();
    config->setWorkFolder(workFolder);
    return config;
}

void KitHost::setServers(const std::string& account, const std::string& dovi, const std::string& drive) {
    servers_ = std::make_shared<Servers>(account, dovi, drive);
    module_->getConfig()->setAccountContext(servers_);
    if (!dovi.empty()) {
        module_->getConfig()->setDoviContext(servers_);
    }
}

void KitHost::setIdentity(const HostIdentity& identity) {
    identity_ = std::make_shared<Identity>(identity);
    module_->getConfig()->setContext(identity_);
}

bool KitHost::release() {
    // Set before the call and whatever it returns, so the destructor does not release a second
    // time.
    released_ = true;
    return module_->release();
}

void KitHost::unload() {
    if (library_ != nullptr) {
        dlclose(library_);
    }
    // Clearing both pointers keeps the destructor from calling into code that is gone and from
    // closing the handle twice.
    library_ = nullptr;
    module_ = nullptr;
}

}  // namespace pellora::test
