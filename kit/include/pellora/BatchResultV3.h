#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// The task a V3 batch operation was started as.
class PELLORA_EXPORT BatchResultV3 {
public:
    BatchResultV3();
    BatchResultV3(const BatchResultV3& other);
    BatchResultV3& operator=(const BatchResultV3& other);
    ~BatchResultV3();

    static BatchResultV3 fromJsonObject(const JsonQtValue& json);

    std::string taskid;
    std::string result;
};

// How far a V3 batch task has come.
class PELLORA_EXPORT BatchProgress {
public:
    BatchProgress();

    static BatchProgress fromJsonObject(const JsonQtValue& json);

    bool done;
    long long progress;
};

}  // namespace pellora
