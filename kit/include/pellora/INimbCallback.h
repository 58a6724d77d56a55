#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

// The host's callback of an operation whose result is a T. The kit holds it through a weak
// pointer: a host that releases its object before the answer arrives receives nothing. Both
// onSuccessed and onFailed run on the kit's worker thread that ran the operation.
template <typename T>
class PELLORA_EXPORT INimbCallback {
public:
    virtual ~INimbCallback() {}
    // Asked before the request is sent (and between attempts); true drops the operation silently.
    virtual bool isCanceled() = 0;
    virtual void onSuccessed(const T& value) = 0;
    // code: the HTTP status or 0; result: the service's result text; message: a readable reason.
    virtual void onFailed(int code, const std::string& result, const std::string& message) = 0;
};

}  // namespace pellora
