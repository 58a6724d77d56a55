/*
 * Carries the details of one deleted file as public fields, filled from a JSON value by a static
 * factory.
 */
#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// A file in the recycle bin.
class PELLORA_EXPORT RecoveryInfo {
public:
    RecoveryInfo();
    RecoveryInfo(const RecoveryInfo& other);
    RecoveryInfo& operator=(const RecoveryInfo& other);
    ~RecoveryInfo();

    static RecoveryInfo fromJsonObject(const JsonQtValue& json);

    std::string fsha;
    // The numbers have no initialisers here, so a constructor that skips one leaves it
    // indeterminate.
    long long ctime;
    std::string parentid;
    long long fsize;
    long long fver;
    std::string ftype;
    std::string fname;
    long long mtime;
    std::string groupid;
    std::string fileid;
};

}  // namespace pellora
