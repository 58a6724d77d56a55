#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// One item a batch delete or move could not handle.
class PELLORA_EXPORT FailInfo {
public:
    FailInfo();
    FailInfo(const FailInfo& other);
    FailInfo& operator=(const FailInfo& other);
    ~FailInfo();

    static FailInfo fromJsonObject(const JsonQtValue& json);

    std::string fileid;
    std::string result;
    std::string fname;
    std::string msg;
};

// How many tips a delete removed.
class PELLORA_EXPORT TipsDelete {
public:
    static TipsDelete fromJsonObject(const JsonQtValue& json);

    long long affected_rows = 0;
};

}  // namespace pellora
