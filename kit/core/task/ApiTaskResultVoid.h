#pragma once

#include <memory>
#include <string>

#include "core/json/JsonQtValue.h"
#include "pellora/ApiTaskCallback.h"
#include "pellora/INimbCallbackVoid.h"

namespace pellora {

// The adapter of operations without a result: the answer is ignored. An exception thrown by the
// host's onSuccessed is left to the task, which reports it through onFailed.
class ApiTaskResultVoid : public ApiTaskCallback<JsonQtValue> {
public:
    explicit ApiTaskResultVoid(std::weak_ptr<INimbCallbackVoid> callback);

    void onSuccessed(const JsonQtValue& answer) override;
    void onFailed(int code, const std::string& result, const std::string& message) override;
    bool isCanceled() override;

protected:
    std::shared_ptr<INimbCallbackVoid> lockCallback() const { return callback_.lock(); }

private:
    std::weak_ptr<INimbCallbackVoid> callback_;
};

}  // namespace pellora
