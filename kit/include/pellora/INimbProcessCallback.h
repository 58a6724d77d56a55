#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "pellora/Export.h"
#include "pellora/NimbProcessCancel.h"

namespace pellora {

// The progress part of a host's file-transfer callback. A host's transfer callback derives from
// its result callback (INimbCallbackVoid, INimbCallback<FileInfo>, ...) first and from this class
// second, and passes the kit one weak pointer to the whole object.
class PELLORA_EXPORT INimbProcessCallback {
public:
    INimbProcessCallback() = default;
    INimbProcessCallback(const INimbProcessCallback&) = delete;
    INimbProcessCallback& operator=(const INimbProcessCallback&) = delete;
    virtual ~INimbProcessCallback() {}

    // Bytes in all and bytes done; called on the transfer's thread, only with rising done values.
    virtual void onProgress(double total, double done) = 0;
    // Called just before and just after an upload computes its file's SHA-1 (which may take a
    // while for a large file); the kit ignores the results.
    virtual int64_t onHashBegin() { return 0; }
    virtual int64_t onHashEnd() { return 0; }

    // Set by the kit when a transfer with this callback starts.
    void setProcessCancel(std::weak_ptr<NimbProcessCancel> cancel) {
        std::lock_guard<std::mutex> guard(cancelLock_);
        cancel_ = std::move(cancel);
    }

    // Asks the running transfer to stop at its next step. False when no transfer is running with
    // this callback any more.
    bool cancelProcess() {
        std::shared_ptr<NimbProcessCancel> cancel;
        {
            std::lock_guard<std::mutex> guard(cancelLock_);
            cancel = cancel_.lock();
        }
        if (!cancel) {
            return false;
        }
        cancel->setCanceled(true);
        return true;
    }

private:
    std::mutex cancelLock_;  // the host cancels on its own thread while the kit hands over a new flag
    std::weak_ptr<NimbProcessCancel> cancel_;
};

}  // namespace pellora
