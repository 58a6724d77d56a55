#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// The signed-in user's own profile. Login mode comes from the answer's "extends" object, the
// contact, birth, job and hobby fields from that object's "profile".
class PELLORA_EXPORT UserProfile {
public:
    UserProfile();
    UserProfile(const UserProfile& other);
    UserProfile& operator=(const UserProfile& other);
    ~UserProfile();

    static UserProfile fromJsonObject(const JsonQtValue& json);

    std::string userid;
    std::string email;
    long long companyid;
    std::string phonenumber;
    std::string status;
    std::string firstname;
    std::string lastname;
    std::string nickname;
    std::string country;
    std::string city;
    std::string province;
    std::string address;
    std::string postal;
    std::string contact_phone;
    std::string contact_name;
    long long regtime;
    std::vector<std::string> role;
    std::string loginmode;
    std::string pic;
    std::string sex;
    long long birth_time;
    std::string job_title;
    std::string job;
    std::vector<std::string> hobbies;
};

}  // namespace pellora
