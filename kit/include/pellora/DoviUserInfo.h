#pragma once

#include <string>

#include "pellora/Export.h"
#include "pellora/VipInfo.h"

namespace pellora {

class JsonQtValue;

// The document service's view of a user.
class PELLORA_EXPORT DoviUserInfo {
public:
    DoviUserInfo();
    DoviUserInfo(const DoviUserInfo& other);
    DoviUserInfo& operator=(const DoviUserInfo& other);
    ~DoviUserInfo();

    // Fields come from the "user" member when that is present and not null.
    static DoviUserInfo fromJsonObject(const JsonQtValue& json);

    std::string thirdid;
    long long login_first;
    std::string utype;
    long long activity;
    std::string userid;
    long long regtime;
    long long last_charge_time;
    std::string group_status;
    std::string pic;
    std::string nickname;
    long long last_login_time;
    bool roamingswitch;
    VipInfo vip_info;
};

// The document service's settings for this client.
class PELLORA_EXPORT ClientConfig {
public:
    // "cfg" is a JSON text of its own; a text that does not parse leaves the defaults.
    static ClientConfig fromJsonObject(const JsonQtValue& json);

    int allow_cache = 0;
};

}  // namespace pellora
