/*
 * Parses a user profile, either wrapped in "user" or given directly. No field is mandatory:
 * missing text becomes "" and missing numbers 0, so callers must check userid themselves if they
 * need one.
 */
#include "pellora/UserInfo.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

UserInfo::UserInfo() : companyid(0), regtime(0) {}
UserInfo::UserInfo(const UserInfo& other) = default;
UserInfo& UserInfo::operator=(const UserInfo& other) = default;
UserInfo::~UserInfo() = default;

UserInfo UserInfo::fromJsonObject(const JsonQtValue& json) {
    UserInfo info;
    const JsonQtValue user = unwrap(json, "user");
    // Taken from the outer answer, because in the wrapped shape "result" lies beside "user".
    info.result = text(json, "result");
    info.userid = text(user, "userid");
    info.account = text(user, "account");
    info.email = text(user, "email");
    // A 0 may mean that the member was absent or that 0 was sent; the record cannot tell them
    // apart. The same holds for regtime.
    info.companyid = int64Or(user, "companyid");
    info.phonenumber = text(user, "phonenumber");
    info.status = text(user, "status");
    info.firstname = text(user, "firstname");
    info.lastname = text(user, "lastname");
    info.nickname = text(user, "nickname");
    info.country = text(user, "country");
    info.province = text(user, "province");
    info.city = text(user, "city");
    info.address = text(user, "address");
    info.postal = text(user, "postal");
    info.regtime = int64Or(user, "regtime");
    info.pic = text(user, "pic");
    info.sex = text(user, "sex");
    info.role = text(user, "role");
    info.comes_from = text(user, "comes_from");
    info.departmentid = text(user, "departmentid");
    info.loginmode = text(user, "loginmode");
    return info;
}

}  // namespace pellora
