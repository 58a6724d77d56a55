#pragma once

#include <memory>
#include <string>

#include "pellora/ApiTaskCallback.h"
#include "pellora/INimbCallback.h"

namespace pellora {

// Holds the host's callback weakly. Failures and cancellation reach the callback only while the
// host keeps it alive; an expired callback never cancels, so its task still runs to its end.
template <typename T, typename R>
class ApiTaskResultBase : public ApiTaskCallback<R> {
public:
    explicit ApiTaskResultBase(std::weak_ptr<INimbCallback<T>> callback) : callback_(std::move(callback)) {}

    void onFailed(int code, const std::string& result, const std::string& message) override {
        if (std::shared_ptr<INimbCallback<T>> callback = callback_.lock()) {
            callback->onFailed(code, result, message);
        }
    }

    bool isCanceled() override {
        std::shared_ptr<INimbCallback<T>> callback = callback_.lock();
        return callback && callback->isCanceled();
    }

protected:
    // The host's callback for the duration of one call, or null once the host released it.
    std::shared_ptr<INimbCallback<T>> lockCallback() const { return callback_.lock(); }

private:
    std::weak_ptr<INimbCallback<T>> callback_;
};

// Delivers a value the task already holds (a transfer's resulting file record).
template <typename T>
class ApiTaskResult : public ApiTaskResultBase<T, T> {
public:
    explicit ApiTaskResult(std::weak_ptr<INimbCallback<T>> callback)
        : ApiTaskResultBase<T, T>(std::move(callback)) {}

    void onSuccessed(const T& value) override {
        if (std::shared_ptr<INimbCallback<T>> callback = this->lockCallback()) {
            callback->onSuccessed(value);
        }
    }
};

}  // namespace pellora
