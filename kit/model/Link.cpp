/*
 * Reads shared links and what surrounds them: people, groups, link settings, creation counts and
 * check codes. Each record has a fromJsonObject that fills a fresh value and returns it, and Link
 * gathers several nested records in one pass. Member and Link also have a list form that writes
 * into a caller's vector. The fields are read with fallback, optional or lenient readers, none
 * with a required one.
 */
#include "pellora/Link.h"

#include "model/PersonReading.h"
#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

Creator::Creator() : vip(0) {}
Creator::Creator(const Creator& other) = default;
Creator& Creator::operator=(const Creator& other) = default;
Creator::~Creator() = default;

Creator Creator::fromJsonObject(const JsonQtValue& json) {
    Creator creator;
    // The shared identity reader covers id, name, avatar and corpid; only vip and the "extends"
    // contact data are added here.
    readPersonIdentity(json, creator);
    creator.vip = intOr(json, "vip");
    readExtends(json, creator);
    return creator;
}

Modifier::Modifier() = default;
Modifier::Modifier(const Modifier& other) = default;
Modifier& Modifier::operator=(const Modifier& other) = default;
Modifier::~Modifier() = default;

Modifier Modifier::fromJsonObject(const JsonQtValue& json) {
    Modifier modifier;
    readPersonIdentity(json, modifier);
    return modifier;
}

Group::Group() = default;
Group::Group(const Group& other) = default;
Group& Group::operator=(const Group& other) = default;
Group::~Group() = default;

// The creator is optional here, while GroupInfoV3 reads the same key with the required reader, so
// the two group records do not accept the same answers.
Group Group::fromJsonObject(const JsonQtValue& json) {
    Group group;
    group.id = text(json, "id");
    group.name = text(json, "name");
    group.type = text(json, "type");
    group.corpid = text(json, "corpid");
    optionalNested(json, "creator", group.creator);
    return group;
}

Member::Member() = default;
Member::Member(const Member& other) = default;
Member& Member::operator=(const Member& other) = default;
Member::~Member() = default;

// Reads the four identity keys itself instead of calling readPersonIdentity, so a change to that
// shared reader does not reach this record.
Member Member::fromJsonObject(const JsonQtValue& json) {
    Member member;
    member.id = text(json, "id");
    member.name = text(json, "name");
    member.permission = text(json, "permission");
    member.status = text(json, "status");
    member.avatar = text(json, "avatar");
    member.corpid = text(json, "corpid");
    member.account = text(json, "account");
    readExtends(json, member);
    return member;
}

// List form, told apart from the single-object form by the second parameter. It expects the
// enclosing object that holds "members", not the array itself.
void Member::fromJsonObject(const JsonQtValue& json, std::vector<Member>& out) {
    lenientList(json, "members", out);
}

LinkCore::LinkCore() : ctime(0), clicked(0), expire_period(0), expire_time(0) {}
LinkCore::LinkCore(const LinkCore& other) = default;
LinkCore& LinkCore::operator=(const LinkCore& other) = default;
LinkCore::~LinkCore() = default;

// Shares key names such as ctime, groupid and creator with Link, but each reads them only from the
// object it is given. If Link gets "ctime" 5 and this gets an object with "ctime" 9, the two
// records hold 5 and 9.
LinkCore LinkCore::fromJsonObject(const JsonQtValue& json) {
    LinkCore core;
    core.sid = text(json, "sid");
    core.fileid = text(json, "fileid");
    core.userid = text(json, "userid");
    core.ctime = int64Or(json, "ctime");
    // As text, a code such as "0042" keeps its leading zeros, which a number would lose.
    core.chkcode = text(json, "chkcode");
    core.clicked = int64Or(json, "clicked");
    core.groupid = text(json, "groupid");
    core.status = text(json, "status");
    core.ranges = text(json, "ranges");
    core.permission = text(json, "permission");
    core.expire_period = int64Or(json, "expire_period");
    core.expire_time = int64Or(json, "expire_time");
    optionalNested(json, "creator", core.creator);
    return core;
}

Link::Link() : deleted(false), fsize(0), fver(0), store(0), ctime(0), mtime(0) {}
Link::Link(const Link& other) = default;
Link& Link::operator=(const Link& other) = default;
Link::~Link() = default;

// The file's own data sits at the top level, while people, link settings, group and access rights
// are nested objects. Those five nested reads are optional, so a link can be returned without them
// and callers must allow for parts left at their defaults.
Link Link::fromJsonObject(const JsonQtValue& json) {
    Link link;
    link.id = text(json, "id");
    link.groupid = text(json, "groupid");
    link.parentid = text(json, "parentid");
    link.link_url = text(json, "link_url");
    link.deleted = boolOr(json, "deleted");
    link.fname = text(json, "fname");
    link.fsize = int64Or(json, "fsize");
    link.ftype = text(json, "ftype");
    link.fver = intOr(json, "fver");
    link.fsha = text(json, "fsha");
    link.storeid = text(json, "storeid");
    link.store = intOr(json, "store");
    link.secure_guid = text(json, "secure_guid");
    link.user_permission = text(json, "user_permission");
    optionalNested(json, "creator", link.creator);
    optionalNested(json, "modifier", link.modifier);
    link.ctime = int64Or(json, "ctime");
    link.mtime = int64Or(json, "mtime");
    // Takes the nested "link" object, whose values stay apart from the top-level ones read above.
    optionalNested(json, "link", link.link);
    optionalNested(json, "group", link.group);
    optionalNested(json, "user_acl", link.user_acl);
    lenientList(json, "link_members", link.link_members);
    return link;
}

// Expects the object that holds "links" and writes to the caller's vector. It uses the lenient
// reader, unlike the required lists of the V3 group answers.
void Link::fromJsonObject(const JsonQtValue& json, std::vector<Link>& out) {
    lenientList(json, "links", out);
}

CreateInfo::CreateInfo() : created(0), limit(0) {}
CreateInfo::CreateInfo(const CreateInfo& other) = default;
CreateInfo& CreateInfo::operator=(const CreateInfo& other) = default;
CreateInfo::~CreateInfo() = default;

CreateInfo CreateInfo::fromJsonObject(const JsonQtValue& json) {
    CreateInfo info;
    info.created = int64Or(json, "created");
    info.limit = int64Or(json, "limit");
    // The outcome is stored as text next to the two counts and is not interpreted here.
    info.result = text(json, "result");
    return info;
}

ChkCodeInfo::ChkCodeInfo() = default;
ChkCodeInfo::ChkCodeInfo(const ChkCodeInfo& other) = default;
ChkCodeInfo& ChkCodeInfo::operator=(const ChkCodeInfo& other) = default;
ChkCodeInfo::~ChkCodeInfo() = default;

ChkCodeInfo ChkCodeInfo::fromJsonObject(const JsonQtValue& json) {
    ChkCodeInfo info;
    info.id = text(json, "id");
    info.chkcode = text(json, "chkcode");
    return info;
}

}  // namespace pellora
