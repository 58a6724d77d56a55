#pragma once

#include <memory>

#include "pellora/Export.h"
#include "pellora/INimbAccount.h"
#include "pellora/INimbConfig.h"
#include "pellora/INimbDovi.h"
#include "pellora/INimbFile.h"
#include "pellora/INimbNotice.h"

namespace pellora {

// The kit's module: the one object a host reaches through GetNimbModule.
class INimbModule {
public:
    virtual ~INimbModule() {}
    // Shuts the kit down (pools drained, network state cleaned up). True when this call shut the
    // kit down or found it already shut down. Must not be called from a kit callback.
    virtual bool release() = 0;
    // The process-wide configuration, owned by the kit.
    virtual INimbConfig* getConfig() = 0;
    // A new account facade on every call, owned by the caller. Nothing is sent to any server.
    virtual std::unique_ptr<INimbAccount> createAccount() = 0;
    // A new document facade on every call, owned by the caller.
    virtual std::unique_ptr<INimbDovi> createDovi() = 0;
    // A new file facade on every call, owned by the caller, independent of a document facade's.
    virtual std::unique_ptr<INimbFile> createFile() = 0;
    // A new notice facade on every call, owned by the caller.
    virtual std::unique_ptr<INimbNotice> createNotice() = 0;
};

}  // namespace pellora

extern "C" PELLORA_EXPORT pellora::INimbModule* GetNimbModule();
