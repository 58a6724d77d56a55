/*
 * Forwards a task's outcome to a weakly held host callback, without the answer's JSON; lock()
 * keeps the callback alive for the length of each call.
 */
#include "core/task/ApiTaskResultVoid.h"

namespace pellora {

ApiTaskResultVoid::ApiTaskResultVoid(std::weak_ptr<INimbCallbackVoid> callback)
    : callback_(std::move(callback)) {}

void ApiTaskResultVoid::onSuccessed(const JsonQtValue&) {
    if (std::shared_ptr<INimbCallbackVoid> callback = callback_.lock()) {
        callback->onSuccessed();
    }
}

void ApiTaskResultVoid::onFailed(int code, const std::string& result, const std::string& message) {
    if (std::shared_ptr<INimbCallbackVoid> callback = callback_.lock()) {
        callback->onFailed(code, result, message);
    }
}

bool ApiTaskResultVoid::isCanceled() {
    std::shared_ptr<INimbCallbackVoid> callback = callback_.lock();
    // An expired callback gives false, so releasing it does not cancel the task.
    return callback && callback->isCanceled();
}

}  // namespace pellora
