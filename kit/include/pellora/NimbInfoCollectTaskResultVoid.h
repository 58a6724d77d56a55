#pragma once

#include <memory>
#include <string>

#include "pellora/ApiTaskCallback.h"
#include "pellora/Export.h"
#include "pellora/NimbInfoCollectCallback.h"

namespace pellora {

class JsonQtValue;

// The listener of a usage-event request task: owns the event's callback and passes the outcome
// on to it (the answer itself is of no interest). Runs its task on the background pool.
class PELLORA_EXPORT NimbInfoCollectTaskResultVoid : public ApiTaskCallback<JsonQtValue> {
public:
    explicit NimbInfoCollectTaskResultVoid(std::unique_ptr<NimbInfoCollectCallback> callback);
    ~NimbInfoCollectTaskResultVoid() override;
    NimbInfoCollectTaskResultVoid(const NimbInfoCollectTaskResultVoid&) = delete;
    NimbInfoCollectTaskResultVoid& operator=(const NimbInfoCollectTaskResultVoid&) = delete;

    void onSuccessed(const JsonQtValue& answer) override;
    void onFailed(int code, const std::string& result, const std::string& message) override;
    bool isCanceled() override;

    NimbInfoCollectCallback* getCallback() const { return callback_.get(); }

private:
    std::unique_ptr<NimbInfoCollectCallback> callback_;
};

}  // namespace pellora
