#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

// Receives the outcome of one task: exactly one onSuccessed or onFailed, unless the task is
// cancelled before it runs.
class PELLORA_EXPORT INimbTaskListener {
public:
    virtual ~INimbTaskListener() {}
    virtual void onFailed(int code, const std::string& result, const std::string& message) = 0;
};

// A listener whose task yields an R.
template <typename R>
class PELLORA_EXPORT NimbTaskListener : public INimbTaskListener {
public:
    virtual void onSuccessed(const R& value) = 0;
};

}  // namespace pellora
