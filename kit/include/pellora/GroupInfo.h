#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// A group (team) of the document service.
class PELLORA_EXPORT GroupInfo {
public:
    GroupInfo();
    GroupInfo(const GroupInfo& other);
    GroupInfo& operator=(const GroupInfo& other);
    ~GroupInfo();

    // Fields come from the "group" member when that is present and not null.
    static GroupInfo fromJsonObject(const JsonQtValue& json);

    std::string status;
    std::string groupid;
    std::string name;
    std::string creator;
    long long ctime;
    long long mtime;
    long long price;
    std::string group_type;
    std::string creator_nickname;
    long long utime;
    long long member_count;
    long long file_count;
    long long note_count;
    long long remain_file_count;
    long long leftday;
    std::string warning_msg;
    std::string help_link;
};

// A kind of group the user may create, with its limits.
class PELLORA_EXPORT GroupTypeInfo {
public:
    GroupTypeInfo();
    GroupTypeInfo(const GroupTypeInfo& other);
    GroupTypeInfo& operator=(const GroupTypeInfo& other);
    ~GroupTypeInfo();

    static GroupTypeInfo fromJsonObject(const JsonQtValue& json);

    std::string group_type;
    long long created_count;
    long long free_count;
    long long member_limit;
    long long file_limit;
    long long price;
};

// How many groups of each kind the user has.
class PELLORA_EXPORT GroupCountInfo {
public:
    // Fields come from the "count" member when that is present and not null.
    static GroupCountInfo fromJsonObject(const JsonQtValue& json);

    long long super = 0;
    long long normal = 0;
    long long total = 0;
    long long advanced = 0;
    long long team = 0;
};

// The link that lets others join a group.
class PELLORA_EXPORT GroupJoinInfo {
public:
    GroupJoinInfo();
    GroupJoinInfo(const GroupJoinInfo& other);
    GroupJoinInfo& operator=(const GroupJoinInfo& other);
    ~GroupJoinInfo();

    // Fields come from the "link" member when that is present and not null.
    static GroupJoinInfo fromJsonObject(const JsonQtValue& json);

    std::string url;
    std::string chkcode;
};

// What upgrading a group costs.
class PELLORA_EXPORT UpgradeGroup {
public:
    UpgradeGroup();
    UpgradeGroup(const UpgradeGroup& other);
    UpgradeGroup& operator=(const UpgradeGroup& other);
    ~UpgradeGroup();

    static UpgradeGroup fromJsonObject(const JsonQtValue& json);

    std::string msg;
    long long cost_per_month;
    long long wealth;
};

}  // namespace pellora
