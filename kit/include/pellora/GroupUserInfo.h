#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// One member of a group.
class PELLORA_EXPORT GroupUserInfo {
public:
    GroupUserInfo();
    GroupUserInfo(const GroupUserInfo& other);
    GroupUserInfo& operator=(const GroupUserInfo& other);
    ~GroupUserInfo();

    // Fields come from the "member" member when that is present and not null.
    static GroupUserInfo fromJsonObject(const JsonQtValue& json);

    std::string utype;
    std::string pic;
    std::string userid;
    long long regtime;
    std::string role;
    std::string nickname;
};

}  // namespace pellora
