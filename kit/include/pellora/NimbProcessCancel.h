#pragma once

#include <atomic>

#include "pellora/Export.h"

namespace pellora {

// The cancel flag of one file transfer. The kit owns it; the host's progress callback holds it
// weakly and sets it from any thread to stop the transfer.
class PELLORA_EXPORT NimbProcessCancel {
public:
    explicit NimbProcessCancel(bool canceled = false) : canceled_(canceled) {}
    NimbProcessCancel(const NimbProcessCancel&) = delete;
    NimbProcessCancel& operator=(const NimbProcessCancel&) = delete;

    void setCanceled(bool canceled) { canceled_.store(canceled); }
    bool isCanceled() const { return canceled_.load(); }

private:
    std::atomic<bool> canceled_;
};

}  // namespace pellora
