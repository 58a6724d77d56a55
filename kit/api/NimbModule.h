#pragma once

#include <atomic>
#include <memory>

#include "pellora/INimbModule.h"

namespace pellora {

// The one module object of the process. Its constructor starts the kit's shared machinery once;
// the first release (by the host, or by the destructor at library unload) shuts it down once.
class NimbModule : public INimbModule {
public:
    static NimbModule& instance();

    ~NimbModule() override;
    bool release() override;
    INimbConfig* getConfig() override;
    std::unique_ptr<INimbAccount> createAccount() override;
    std::unique_ptr<INimbDovi> createDovi() override;
    std::unique_ptr<INimbFile> createFile() override;
    std::unique_ptr<INimbNotice> createNotice() override;

    NimbModule(const NimbModule&) = delete;
    NimbModule& operator=(const NimbModule&) = delete;

private:
    NimbModule();
    bool initialize();

    std::atomic<int> startCount_{0};
};

// The configuration as every part of the kit reaches it.
INimbConfig* getModuleConfig();

}  // namespace pellora
