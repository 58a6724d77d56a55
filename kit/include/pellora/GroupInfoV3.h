#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// The creator of a V3 group.
class PELLORA_EXPORT GroupCreatorV3 {
public:
    GroupCreatorV3();
    GroupCreatorV3(const GroupCreatorV3& other);
    GroupCreatorV3& operator=(const GroupCreatorV3& other);
    ~GroupCreatorV3();

    static GroupCreatorV3 fromJsonObject(const JsonQtValue& json);

    std::string id;
    std::string name;
    std::string avatar;
    std::string corpid;
};

// A member of a V3 group; e-mail and phone come from "extends" when the service sends it.
class PELLORA_EXPORT GroupUserInfoV3 {
public:
    GroupUserInfoV3();
    GroupUserInfoV3(const GroupUserInfoV3& other);
    GroupUserInfoV3& operator=(const GroupUserInfoV3& other);
    ~GroupUserInfoV3();

    static GroupUserInfoV3 fromJsonObject(const JsonQtValue& json);

    std::string id;
    std::string name;
    std::string avatar;
    std::string corpid;
    std::string role;
    std::string status;
    std::string account;
    std::string email;
    std::string phone;
};

// A V3 group with its creator and most recent members. "default" and "creator" are required;
// every other field reads as empty or 0 when missing.
class PELLORA_EXPORT GroupInfoV3 {
public:
    // member_count_limit starts at 10 and event_alert at 1; a parsed group without them has 0.
    GroupInfoV3();
    GroupInfoV3(const GroupInfoV3& other);
    GroupInfoV3& operator=(const GroupInfoV3& other);
    ~GroupInfoV3();

    static GroupInfoV3 fromJsonObject(const JsonQtValue& json);

    std::string id;
    std::string corpid;
    std::string name;
    std::string type;
    std::string default_type;
    bool is_default;  // "default"
    long long ctime;
    long long mtime;
    GroupCreatorV3 creator;
    long long member_count;
    long long member_count_limit;
    std::vector<GroupUserInfoV3> recent_members;
    std::string user_role;
    long long event_alert;
};

}  // namespace pellora
