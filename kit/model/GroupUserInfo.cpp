/*
 * Reads one group member from JSON into a flat record. The fields come from the value that
 * unwrapLenient yields for "member", not directly from the object passed in.
 */
#include "pellora/GroupUserInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

GroupUserInfo::GroupUserInfo() : regtime(0) {}
GroupUserInfo::GroupUserInfo(const GroupUserInfo& other) = default;
GroupUserInfo& GroupUserInfo::operator=(const GroupUserInfo& other) = default;
GroupUserInfo::~GroupUserInfo() = default;

GroupUserInfo GroupUserInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    GroupUserInfo info;
    // The six reads below all use this value, so a newly added member field must be read from it
    // too.
    const JsonQtValue member = unwrapLenient(json, "member");
    info.utype = requiredText(member, "utype");
    info.pic = requiredText(member, "pic");
    info.userid = requiredText(member, "userid");
    info.regtime = requiredInt64(member, "regtime");
    info.role = requiredText(member, "role");
    info.nickname = requiredText(member, "nickname");
    return info;
}

}  // namespace pellora
