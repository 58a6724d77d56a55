#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// One account that a login may select.
class PELLORA_EXPORT LoginUserInfo {
public:
    LoginUserInfo();
    LoginUserInfo(const LoginUserInfo& other);
    LoginUserInfo& operator=(const LoginUserInfo& other);
    ~LoginUserInfo();

    static LoginUserInfo fromJsonObject(const JsonQtValue& json);

    std::string userid;
    std::string account;
    std::string nickname;
    std::string company_name;
    std::string avatar_url;
};

// The accounts behind one login. When the login still has to be registered there are none, and
// "login_users" is not looked at; otherwise it must be an array.
class PELLORA_EXPORT LoginUsersInfo {
public:
    LoginUsersInfo();
    LoginUsersInfo(const LoginUsersInfo& other);
    LoginUsersInfo& operator=(const LoginUsersInfo& other);
    ~LoginUsersInfo();

    static LoginUsersInfo fromJsonObject(const JsonQtValue& json);

    bool need_register;
    std::vector<LoginUserInfo> login_users;
};

// One authorised user; the same account data as LoginUserInfo.
class PELLORA_EXPORT AuthedUser {
public:
    AuthedUser();
    AuthedUser(const AuthedUser& other);
    AuthedUser& operator=(const AuthedUser& other);
    ~AuthedUser();

    static AuthedUser fromJsonObject(const JsonQtValue& json);

    std::string userid;
    std::string account;
    std::string nickname;
    std::string company_name;
    std::string avatar_url;
};

// The authorised users of a login. need_register is kept as the service's text.
class PELLORA_EXPORT AuthedUsers {
public:
    AuthedUsers();
    AuthedUsers(const AuthedUsers& other);
    AuthedUsers& operator=(const AuthedUsers& other);
    ~AuthedUsers();

    static AuthedUsers fromJsonObject(const JsonQtValue& json);

    std::string need_register;
    std::vector<AuthedUser> login_users;
};

// The answer of selecting one of several accounts: how the second check may be done.
class PELLORA_EXPORT AuthedUserInfo {
public:
    AuthedUserInfo();
    AuthedUserInfo(const AuthedUserInfo& other);
    AuthedUserInfo& operator=(const AuthedUserInfo& other);
    ~AuthedUserInfo();

    static AuthedUserInfo fromJsonObject(const JsonQtValue& json);

    std::string phone;
    std::string double_check_types;
    bool auth_type_avaliable;
};

}  // namespace pellora
