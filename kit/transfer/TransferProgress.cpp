/*
 * Passes progress and hash events on to an optional adapter, and folds three cancel sources into
 * one latched flag that sawCancel can read without asking them.
 */
#include "transfer/TransferProgress.h"

#include "core/task/ApiProcessResult.h"
#include "core/task/TaskPoolRegistry.h"
#include "pellora/ICancelRooter.h"

namespace pellora {

TransferProgress::TransferProgress(ApiProcessResult* process, ICancelRooter* cancelSource)
    : process_(process), cancelSource_(cancelSource) {}

void TransferProgress::progress(double total, double done) {
    if (process_ != nullptr) {
        process_->progress(total, done);
    }
}

bool TransferProgress::isCanceled() {
    // The latch is tested first: after one true answer no source is asked again. Until then each
    // call asks afresh, with the release check ahead of both pointers.
    if (!canceled_ && (TaskPoolRegistry::isStopped() || (process_ != nullptr && process_->isCanceled()) ||
                       (cancelSource_ != nullptr && cancelSource_->isCanceled()))) {
        canceled_ = true;
    }
    return canceled_;
}

void TransferProgress::onHashBegin() {
    if (process_ != nullptr) {
        process_->onHashBegin();
    }
}

void TransferProgress::onHashEnd() {
    if (process_ != nullptr) {
        process_->onHashEnd();
    }
}

}  // namespace pellora
