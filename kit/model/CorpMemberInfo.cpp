/*
 * Reads one company member, or an array of them by running the single reader on each element. No
 * field uses a required reader, so a sparse member still gives a record. Both overloads share the
 * single reader, so a new field needs adding in one place.
 */
#include "pellora/CorpMemberInfo.h"

#include "model/PersonReading.h"
#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

CorpMemberInfo::CorpMemberInfo()
    : birthday(0), teamid(0), corpid(0), deptid(0), userid(0), ctime(0), order(0) {}
CorpMemberInfo::CorpMemberInfo(const CorpMemberInfo& other) = default;
CorpMemberInfo& CorpMemberInfo::operator=(const CorpMemberInfo& other) = default;
CorpMemberInfo::~CorpMemberInfo() = default;

CorpMemberInfo CorpMemberInfo::fromJsonObject(const JsonQtValue& json) {
    CorpMemberInfo member;
    member.nickname = text(json, "nickname");
    member.birthday = int64Or(json, "birthday");
    member.avatar = text(json, "avatar");
    member.sex = text(json, "sex");
    member.ctime = int64Or(json, "ctime");
    member.status = text(json, "status");
    member.teamid = int64Or(json, "teamid");
    member.corpid = int64Or(json, "corpid");
    member.deptid = int64Or(json, "deptid");
    member.userid = int64Or(json, "userid");
    member.role = text(json, "role");
    member.title = text(json, "title");
    member.comment = text(json, "comment");
    member.order = int64Or(json, "order");
    member.account = text(json, "account");
    // This runs last, on a record whose plain fields are already filled, so anything it sets would
    // replace what was read above.
    readExtends(json, member);
    return member;
}

// Here json is the array itself, not an object with a list member. Elements already in out stay in
// front of the new ones.
void CorpMemberInfo::fromJsonObject(const JsonQtValue& json, std::vector<CorpMemberInfo>& out) {
    appendElements(json, out, parseRecord<CorpMemberInfo>);
}

}  // namespace pellora
