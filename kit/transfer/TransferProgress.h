#pragma once

#include <atomic>

#include "core/task/IProcessCallback.h"

namespace pellora {

class ApiProcessResult;
class ICancelRooter;

// The progress object a file task hands its reader or writer: progress goes to the progress part
// of the task's adapter. The transfer counts as cancelled when the host set the transfer's cancel
// flag, when the host's callback reports isCanceled (the task's own cancel source), or when the
// kit is being released, so that a release never waits for a long transfer to end.
//
// A cancel, once seen, holds for the rest of the transfer: a host flag that turns false again must
// not turn a transfer that stopped half-way into a success.
class TransferProgress : public IProcessCallback {
public:
    // Either may be null.
    TransferProgress(ApiProcessResult* process, ICancelRooter* cancelSource);

    void progress(double total, double done) override;
    bool isCanceled() override;
    // Whether isCanceled has answered true; asks no source again.
    bool sawCancel() const { return canceled_; }

    // Around the SHA-1 of an upload's file.
    void onHashBegin();
    void onHashEnd();

private:
    ApiProcessResult* process_;
    ICancelRooter* cancelSource_;
    std::atomic<bool> canceled_{false};
};

}  // namespace pellora
