#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// A share link of a file.
class PELLORA_EXPORT LightlinkInfo {
public:
    LightlinkInfo();
    LightlinkInfo(const LightlinkInfo& other);
    LightlinkInfo& operator=(const LightlinkInfo& other);
    ~LightlinkInfo();

    static LightlinkInfo fromJsonObject(const JsonQtValue& json);

    std::string parent;
    std::string url;
    long long fsize;
    std::string pic;
    std::string userid;
    std::string groupid;
    std::string nickname;
    long long mtime;
    long long ctime;
    std::string fname;
    std::string sid;
    std::string chkcode;
    std::string fileid;
    std::string type;
    std::string user_count;  // the service sends a count; kept as its text
    long long clicked;       // -1 until an answer sets it
    std::string b64name;
};

}  // namespace pellora
