/*
 * Carries one earlier version of a file as public fields, which fromJsonObject returns by value.
 */
#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// One earlier version of a file.
class PELLORA_EXPORT PreVersionInfo {
public:
    // The numbers and isfirst have no initialisers in the class, so they rely on this constructor
    // for their starting values.
    PreVersionInfo();
    PreVersionInfo(const PreVersionInfo& other);
    PreVersionInfo& operator=(const PreVersionInfo& other);
    ~PreVersionInfo();

    static PreVersionInfo fromJsonObject(const JsonQtValue& json);

    std::string id;
    std::string fileid;
    std::string groupid;
    std::string userid;
    long long fsize;
    long long mtime;
    long long reason;
    std::string storid;
    std::string user_nickname;
    std::string user_pic;
    bool isfirst;
    std::string fsha;
    long long fver;
};

}  // namespace pellora
