#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// A user as the account service describes it.
class PELLORA_EXPORT UserInfo {
public:
    UserInfo();
    UserInfo(const UserInfo& other);
    UserInfo& operator=(const UserInfo& other);
    ~UserInfo();

    // "result" comes from the answer itself, every other field from its "user" member when that
    // is present and not null.
    static UserInfo fromJsonObject(const JsonQtValue& json);

    std::string result;
    std::string userid;
    std::string account;
    std::string email;
    long long companyid;
    std::string phonenumber;
    std::string status;
    std::string firstname;
    std::string lastname;
    std::string nickname;
    std::string country;
    std::string province;
    std::string city;
    std::string address;
    std::string postal;
    long long regtime;
    std::string pic;
    std::string sex;
    std::string role;
    std::string comes_from;
    std::string departmentid;
    std::string loginmode;
};

}  // namespace pellora
