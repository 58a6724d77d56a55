#pragma once

#include "core/task/IProcessCallback.h"
#include "pellora/ICancelRooter.h"

namespace pellora {

// The cancel flag of a transfer as seen by the synchronous document requests the transfer makes:
// the retry loop asks it between attempts and the transport aborts an exchange at its next
// progress report once it is set. Progress of these requests is not the transfer's, so it goes
// nowhere.
class TransferCancelSource : public ICancelRooter, public IProcessCallback {
public:
    // transfer (not owned) may be null: then nothing cancels.
    explicit TransferCancelSource(IProcessCallback* transfer) : transfer_(transfer) {}

    bool isCanceled() override { return transfer_ != nullptr && transfer_->isCanceled(); }
    void progress(double, double) override {}

private:
    IProcessCallback* transfer_;
};

}  // namespace pellora
