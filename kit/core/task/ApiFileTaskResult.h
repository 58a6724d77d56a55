#pragma once

#include <memory>

#include "core/task/ApiProcessResult.h"
#include "core/task/ApiTaskResultBase.h"
#include "core/task/ApiTaskResultVoid.h"
#include "pellora/INimbProcessCallback.h"

namespace pellora {

// The host passes one weak pointer to its whole transfer callback; its progress part is the same
// object seen through its second base.
template <typename Callback>
std::weak_ptr<INimbProcessCallback> processPartOf(const std::weak_ptr<Callback>& callback) {
    return std::dynamic_pointer_cast<INimbProcessCallback>(callback.lock());
}

// Adapter of a download: no result value, plus the transfer's progress and cancel flag.
class ApiFileTaskResultVoid : public ApiTaskResultVoid, public ApiProcessResult {
public:
    explicit ApiFileTaskResultVoid(const std::weak_ptr<INimbCallbackVoid>& callback)
        : ApiTaskResultVoid(callback), ApiProcessResult(processPartOf(callback)) {}
};

// Adapter of an upload: the resulting file record, plus the transfer's progress and cancel flag.
template <typename T>
class ApiFileTaskResult : public ApiTaskResult<T>, public ApiProcessResult {
public:
    explicit ApiFileTaskResult(const std::weak_ptr<INimbCallback<T>>& callback)
        : ApiTaskResult<T>(callback), ApiProcessResult(processPartOf(callback)) {}
};

}  // namespace pellora
