/*
 * Turns JSON objects for groups, group creators and group members into value records. Each
 * fromJsonObject starts from a default-constructed record, fills it field by field and returns it
 * by value, so no state is shared between calls. Creator and member go through the same identity
 * reader, and a group record holds a nested creator.
 */
#include "pellora/GroupInfoV3.h"

#include "model/PersonReading.h"
#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

GroupCreatorV3::GroupCreatorV3() = default;
GroupCreatorV3::GroupCreatorV3(const GroupCreatorV3& other) = default;
GroupCreatorV3& GroupCreatorV3::operator=(const GroupCreatorV3& other) = default;
GroupCreatorV3::~GroupCreatorV3() = default;

GroupCreatorV3 GroupCreatorV3::fromJsonObject(const JsonQtValue& json) {
    GroupCreatorV3 creator;
    readPersonIdentity(json, creator);
    return creator;
}

GroupUserInfoV3::GroupUserInfoV3() = default;
GroupUserInfoV3::GroupUserInfoV3(const GroupUserInfoV3& other) = default;
GroupUserInfoV3& GroupUserInfoV3::operator=(const GroupUserInfoV3& other) = default;
GroupUserInfoV3::~GroupUserInfoV3() = default;

GroupUserInfoV3 GroupUserInfoV3::fromJsonObject(const JsonQtValue& json) {
    GroupUserInfoV3 member;
    readPersonIdentity(json, member);
    member.role = text(json, "role");
    member.status = text(json, "status");
    member.account = text(json, "account");
    // Sets email and phone only when "extends" is there and not null; otherwise both stay as the
    // default constructor left them.
    readExtends(json, member);
    return member;
}

// The limit of 10 and the alert of 1 last only in a group that is not filled from JSON, since
// fromJsonObject assigns all six of these fields.
GroupInfoV3::GroupInfoV3()
    : is_default(false), ctime(0), mtime(0), member_count(0), member_count_limit(10), event_alert(1) {}
GroupInfoV3::GroupInfoV3(const GroupInfoV3& other) = default;
GroupInfoV3& GroupInfoV3::operator=(const GroupInfoV3& other) = default;
GroupInfoV3::~GroupInfoV3() = default;

GroupInfoV3 GroupInfoV3::fromJsonObject(const JsonQtValue& json) {
    GroupInfoV3 group;
    group.id = text(json, "id");
    group.corpid = text(json, "corpid");
    group.name = text(json, "name");
    group.type = text(json, "type");
    group.default_type = text(json, "default_type");
    // The key "default" is a C++ keyword, so the field needs another name.
    group.is_default = requiredBool(json, "default");
    group.ctime = int64Or(json, "ctime");
    group.mtime = int64Or(json, "mtime");
    requiredNested(json, "creator", group.creator);
    group.member_count = int64Or(json, "member_count");
    group.member_count_limit = int64Or(json, "member_count_limit");
    lenientList(json, "recent_members", group.recent_members);
    group.user_role = text(json, "user_role");
    group.event_alert = int64Or(json, "event_alert");
    return group;
}

}  // namespace pellora
