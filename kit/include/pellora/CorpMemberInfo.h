#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// One member of the user's company.
class PELLORA_EXPORT CorpMemberInfo {
public:
    CorpMemberInfo();
    CorpMemberInfo(const CorpMemberInfo& other);
    CorpMemberInfo& operator=(const CorpMemberInfo& other);
    ~CorpMemberInfo();

    static CorpMemberInfo fromJsonObject(const JsonQtValue& json);
    // Appends the members of an answer that is itself an array; any other answer adds none.
    static void fromJsonObject(const JsonQtValue& json, std::vector<CorpMemberInfo>& out);

    std::string nickname;
    std::string avatar;
    std::string sex;
    std::string status;
    long long birthday;
    long long teamid;
    long long corpid;
    long long deptid;
    long long userid;
    std::string role;
    std::string title;
    std::string comment;
    long long ctime;
    long long order;
    std::string account;
    // From "extends", when the service sends it.
    std::string email;
    std::string phone;
};

}  // namespace pellora
