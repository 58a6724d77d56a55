#include "api/NimbModule.h"

#include "api/NimbAccount.h"
#include "api/NimbDovi.h"
#include "api/NimbFile.h"
#include "api/NimbNotice.h"

#include "core/address/ResolverHook.h"
#include "core/config/NimbConfig.h"
#include "core/logging/TaskLog.h"
#include "core/task/PoolThread.h"
#include "core/task/TaskPoolRegistry.h"
#include "core/transport/NetworkSettings.h"

namespace pellora {

NimbModule& NimbModule::instance() {
    static NimbModule module;
    return module;
}

NimbModule::NimbModule() {
    initialize();
}

NimbModule::~NimbModule() {
    release();
}

bool NimbModule::initialize() {
    if (++startCount_ != 1) {
        return true;
    }
    NetworkSettings::instance().globalInit();
    TaskPoolRegistry::instance().resume();
    setResolverHookEnabled(true);
    installResolverHook();
    return true;
}

bool NimbModule::release() {
    // Shutting down waits for the task pools; on one of their threads that wait would never end.
    if (isKitPoolThread()) {
        return false;
    }
    const int count = --startCount_;
    if (count < 0) {
        // Shut down already; a hook removal that the shut-down could not make is tried again.
        uninstallResolverHook();
        return true;
    }
    if (count > 0) {
        return false;
    }
    // Tasks still queued find the stop flag and end as cancelled. Their log blocks, and those of the
    // tasks that just ended, would wait for a log task that no stopped pool runs.
    TaskPoolRegistry::instance().shutdown();
    writeQueuedLogs();
    uninstallResolverHook();
    NetworkSettings::instance().globalCleanup();
    return true;
}

INimbConfig* NimbModule::getConfig() {
    return &NimbConfig::instance();
}

std::unique_ptr<INimbAccount> NimbModule::createAccount() {
    return std::make_unique<NimbAccount>();
}

std::unique_ptr<INimbDovi> NimbModule::createDovi() {
    return std::make_unique<NimbDovi>();
}

std::unique_ptr<INimbFile> NimbModule::createFile() {
    return std::make_unique<NimbFile>();
}

std::unique_ptr<INimbNotice> NimbModule::createNotice() {
    return std::make_unique<NimbNotice>();
}

INimbConfig* getModuleConfig() {
    return GetNimbModule()->getConfig();
}

}  // namespace pellora

extern "C" PELLORA_EXPORT pellora::INimbModule* GetNimbModule() {
    return &pellora::NimbModule::instance();
}
