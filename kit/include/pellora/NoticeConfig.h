#pragma once

#include <map>
#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// The user's notice settings: each setting's name with its text value.
class PELLORA_EXPORT NoticeConfig {
public:
    NoticeConfig();
    NoticeConfig(const NoticeConfig& other);
    NoticeConfig& operator=(const NoticeConfig& other);
    ~NoticeConfig();

    // "result" is a required number. A setting whose value is not a text maps to "".
    static NoticeConfig fromJsonObject(const JsonQtValue& json);

    long long result;
    std::map<std::string, std::string> values;
};

}  // namespace pellora
