/*
 * Reads the records about groups: the group itself, the kinds that can be created, counts by kind,
 * a join link and an upgrade quote. Each reader first settles which object holds the members,
 * unwrapping it where the answer nests it, and then fills a fresh record from that object. The
 * group record is lenient throughout; the other four require all their members, so a caller gets
 * either a complete record or a failure.
 */
#include "pellora/GroupInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

// All counters, times and the price start at zero, so a default group is well defined before any
// answer is read.
GroupInfo::GroupInfo()
    : ctime(0),
      mtime(0),
      price(0),
      utime(0),
      member_count(0),
      file_count(0),
      note_count(0),
      remain_file_count(0),
      leftday(0) {}
GroupInfo::GroupInfo(const GroupInfo& other) = default;
GroupInfo& GroupInfo::operator=(const GroupInfo& other) = default;
GroupInfo::~GroupInfo() = default;

GroupInfo GroupInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    GroupInfo info;
    // The group can be nested under "group", so every field below is read from group and not from
    // json.
    const JsonQtValue group = unwrap(json, "group");
    info.status = text(group, "status");
    info.groupid = text(group, "groupid");
    info.name = text(group, "name");
    info.creator = text(group, "creator");
    // None of these numbers is required. A count of 0 may therefore mean that the service sent
    // none, not that the group is empty.
    info.ctime = int64Or(group, "ctime");
    info.mtime = int64Or(group, "mtime");
    info.price = int64Or(group, "price");
    info.group_type = text(group, "group_type");
    info.creator_nickname = text(group, "creator_nickname");
    info.utime = int64Or(group, "utime");
    info.member_count = int64Or(group, "member_count");
    info.file_count = int64Or(group, "file_count");
    info.note_count = int64Or(group, "note_count");
    info.remain_file_count = int64Or(group, "remain_file_count");
    info.leftday = int64Or(group, "leftday");
    info.warning_msg = text(group, "warning_msg");
    info.help_link = text(group, "help_link");
    return info;
}

GroupTypeInfo::GroupTypeInfo() : created_count(0), free_count(0), member_limit(0), file_limit(0), price(0) {}
GroupTypeInfo::GroupTypeInfo(const GroupTypeInfo& other) = default;
GroupTypeInfo& GroupTypeInfo::operator=(const GroupTypeInfo& other) = default;
GroupTypeInfo::~GroupTypeInfo() = default;

// There is no wrapper here: the members lie directly in json, which suits the elements of a list.
// One entry without a limit or price is rejected as a whole.
GroupTypeInfo GroupTypeInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    GroupTypeInfo info;
    info.group_type = requiredText(json, "group_type");
    info.created_count = requiredInt64(json, "created_count");
    info.free_count = requiredInt64(json, "free_count");
    info.member_limit = requiredInt64(json, "member_limit");
    info.file_limit = requiredInt64(json, "file_limit");
    info.price = requiredInt64(json, "price");
    return info;
}

GroupCountInfo GroupCountInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    GroupCountInfo info;
    // The counts may lie under "count" or directly in the answer. With "count" holding "super" 1
    // and "normal" 2, the reads below see the inner object, and they work the same when those
    // members are at the top.
    const JsonQtValue count = unwrapLenient(json, "count");
    info.super = requiredInt64(count, "super");
    info.normal = requiredInt64(count, "normal");
    // The total is taken as sent, not added up from the other four, so it need not equal their
    // sum.
    info.total = requiredInt64(count, "total");
    info.advanced = requiredInt64(count, "advanced");
    info.team = requiredInt64(count, "team");
    return info;
}

GroupJoinInfo::GroupJoinInfo() = default;
GroupJoinInfo::GroupJoinInfo(const GroupJoinInfo& other) = default;
GroupJoinInfo& GroupJoinInfo::operator=(const GroupJoinInfo& other) = default;
GroupJoinInfo::~GroupJoinInfo() = default;

GroupJoinInfo GroupJoinInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    GroupJoinInfo info;
    // As with the counts, the link may be nested or be the answer itself. The reads below are
    // strict, so an answer with neither form fails at "url".
    const JsonQtValue link = unwrapLenient(json, "link");
    info.url = requiredText(link, "url");
    // The check code is required along with the address, so a join link is never returned without
    // one.
    info.chkcode = requiredText(link, "chkcode");
    return info;
}

UpgradeGroup::UpgradeGroup() : cost_per_month(0), wealth(0) {}
UpgradeGroup::UpgradeGroup(const UpgradeGroup& other) = default;
UpgradeGroup& UpgradeGroup::operator=(const UpgradeGroup& other) = default;
UpgradeGroup::~UpgradeGroup() = default;

// The members are read from the top level. The message is required too, so an answer with just the
// two numbers fails.
UpgradeGroup UpgradeGroup::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    UpgradeGroup upgrade;
    upgrade.msg = requiredText(json, "msg");
    upgrade.cost_per_month = requiredInt64(json, "cost_per_month");
    upgrade.wealth = requiredInt64(json, "wealth");
    return upgrade;
}

}  // namespace pellora
