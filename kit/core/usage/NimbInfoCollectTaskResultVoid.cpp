/*
 * Passes the end of a usage-event request on to the callback it owns, which needs only success or
 * failure, so the answer's content is dropped.
 */
#include "pellora/NimbInfoCollectTaskResultVoid.h"

#include "core/json/JsonQtValue.h"

namespace pellora {

NimbInfoCollectTaskResultVoid::NimbInfoCollectTaskResultVoid(
    std::unique_ptr<NimbInfoCollectCallback> callback)
    : callback_(std::move(callback)) {}

NimbInfoCollectTaskResultVoid::~NimbInfoCollectTaskResultVoid() = default;

void NimbInfoCollectTaskResultVoid::onSuccessed(const JsonQtValue& /*answer*/) {
    if (callback_) {
        callback_->onSuccessed();
    }
}

void NimbInfoCollectTaskResultVoid::onFailed(int code, const std::string& result,
                                             const std::string& message) {
    if (callback_) {
        callback_->onFailed(code, result, message);
    }
}

// With no callback the request counts as not cancelled, the same answer NimbInfoCollectCallback
// gives.
bool NimbInfoCollectTaskResultVoid::isCanceled() {
    return callback_ && callback_->isCanceled();
}

}  // namespace pellora
