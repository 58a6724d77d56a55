#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

// The host's callback of an operation without a result value; see INimbCallback.
class PELLORA_EXPORT INimbCallbackVoid {
public:
    virtual ~INimbCallbackVoid() {}
    virtual bool isCanceled() = 0;
    virtual void onSuccessed() = 0;
    virtual void onFailed(int code, const std::string& result, const std::string& message) = 0;
};

}  // namespace pellora
