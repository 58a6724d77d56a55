/*
 * Relays a transfer's progress and hash notices to a weakly held host callback; once the host
 * releases it they are dropped, while the cancel flag, owned here, keeps answering.
 */
#include "core/task/ApiProcessResult.h"

namespace pellora {

ApiProcessResult::ApiProcessResult(std::weak_ptr<INimbProcessCallback> callback)
    : callback_(std::move(callback)), cancel_(std::make_shared<NimbProcessCancel>(false)) {
    if (std::shared_ptr<INimbProcessCallback> host = callback_.lock()) {
        host->setProcessCancel(cancel_);
    }
}

void ApiProcessResult::progress(double total, double done) {
    std::shared_ptr<INimbProcessCallback> host = callback_.lock();
    // From the initial -1, done values of 0, 5, 5, 3, 8 forward 0, 5 and 8; the negated comparison
    // also drops a NaN.
    if (!host || !(done > lastProgress_)) {
        return;
    }
    lastProgress_ = done;
    host->onProgress(total, done);
}

bool ApiProcessResult::isCanceled() {
    return cancel_->isCanceled();
}

int64_t ApiProcessResult::onHashBegin() {
    std::shared_ptr<INimbProcessCallback> host = callback_.lock();
    return host ? host->onHashBegin() : 0;
}

int64_t ApiProcessResult::onHashEnd() {
    std::shared_ptr<INimbProcessCallback> host = callback_.lock();
    return host ? host->onHashEnd() : 0;
}

}  // namespace pellora
