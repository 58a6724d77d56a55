/*
 * Reads the users offered at login and the data for a further identity check. LoginUserInfo and
 * AuthedUser have the same five fields and share one template to fill them. The two list records
 * differ in policy: LoginUsersInfo lets its registration flag decide whether the user list is
 * read, while AuthedUsers reads the list whatever its flag says.
 */
#include "pellora/LoginUserInfo.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

namespace {

// Works for a type with these five members, with no common base class needed. A key changed here
// changes both user records at once.
template <typename User>
User readUser(const JsonQtValue& json) {
    User user;
    user.userid = text(json, "userid");
    user.account = text(json, "account");
    user.nickname = text(json, "nickname");
    user.company_name = text(json, "company_name");
    user.avatar_url = text(json, "avatar_url");
    return user;
}

}  // namespace

LoginUserInfo::LoginUserInfo() = default;
LoginUserInfo::LoginUserInfo(const LoginUserInfo& other) = default;
LoginUserInfo& LoginUserInfo::operator=(const LoginUserInfo& other) = default;
LoginUserInfo::~LoginUserInfo() = default;

LoginUserInfo LoginUserInfo::fromJsonObject(const JsonQtValue& json) {
    return readUser<LoginUserInfo>(json);
}

LoginUsersInfo::LoginUsersInfo() : need_register(false) {}
LoginUsersInfo::LoginUsersInfo(const LoginUsersInfo& other) = default;
LoginUsersInfo& LoginUsersInfo::operator=(const LoginUsersInfo& other) = default;
LoginUsersInfo::~LoginUsersInfo() = default;

LoginUsersInfo LoginUsersInfo::fromJsonObject(const JsonQtValue& json) {
    LoginUsersInfo info;
    info.need_register = boolOr(json, "need_register");
    // With "need_register" true the list is not looked at, so an answer without "login_users"
    // still gives a record with no users. With it false the list is required, and a missing one
    // fails.
    if (!info.need_register) {
        requiredList(json, "login_users", info.login_users);
    }
    return info;
}

AuthedUser::AuthedUser() = default;
AuthedUser::AuthedUser(const AuthedUser& other) = default;
AuthedUser& AuthedUser::operator=(const AuthedUser& other) = default;
AuthedUser::~AuthedUser() = default;

AuthedUser AuthedUser::fromJsonObject(const JsonQtValue& json) {
    return readUser<AuthedUser>(json);
}

AuthedUsers::AuthedUsers() = default;
AuthedUsers::AuthedUsers(const AuthedUsers& other) = default;
AuthedUsers& AuthedUsers::operator=(const AuthedUsers& other) = default;
AuthedUsers::~AuthedUsers() = default;

AuthedUsers AuthedUsers::fromJsonObject(const JsonQtValue& json) {
    AuthedUsers users;
    // Text here, but a bool in LoginUsersInfo, so the two flags cannot be tested the same way.
    users.need_register = text(json, "need_register");
    // Read leniently and without looking at need_register, so the flag and the list have to be
    // checked separately.
    lenientList(json, "login_users", users.login_users);
    return users;
}

AuthedUserInfo::AuthedUserInfo() : auth_type_avaliable(false) {}
AuthedUserInfo::AuthedUserInfo(const AuthedUserInfo& other) = default;
AuthedUserInfo& AuthedUserInfo::operator=(const AuthedUserInfo& other) = default;
AuthedUserInfo::~AuthedUserInfo() = default;

AuthedUserInfo AuthedUserInfo::fromJsonObject(const JsonQtValue& json) {
    AuthedUserInfo info;
    info.phone = text(json, "phone");
    info.double_check_types = text(json, "double_check_types");
    // The lookup goes by this exact spelling; changing the string would look for a different
    // member.
    info.auth_type_avaliable = boolOr(json, "auth_type_avaliable");
    return info;
}

}  // namespace pellora
