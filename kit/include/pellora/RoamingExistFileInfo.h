#pragma once

#include "pellora/FileInfo.h"
#include "pellora/RoamingInfo.h"

namespace pellora {

class JsonQtValue;

// What creating a roaming record answers: the new record, or the file when it exists already.
class RoamingExistFileInfo {
public:
    enum Kind { None = -1, Roaming = 0, File = 1 };

    RoamingExistFileInfo() : kind(None) {}
    RoamingExistFileInfo(const RoamingExistFileInfo& other) = default;
    RoamingExistFileInfo& operator=(const RoamingExistFileInfo& other) = default;
    ~RoamingExistFileInfo() = default;

    static RoamingExistFileInfo fromJsonObject(const JsonQtValue& json);

    RoamingInfo roaminginfo;
    FileInfo fileinfo;
    int kind;
};

}  // namespace pellora
