/*
 * Turns V1 records into short lines of text that a table can compare with a literal. Each function
 * is an overload of describe, so a template can call it by the one name and the argument type
 * picks the format. A field left out of the text is not checked by comparing it, so a new field to
 * be checked has to be added here and in the expected strings together. The functions are inline
 * because a header may be included by more than one source file.
 */
#pragma once

// One line of text per V1 document record, for the request-shape tables: the fields that show the
// answer was read from the right place.

#include <string>

#include "pellora/CardInfo.h"
#include "pellora/DeviceInfo.h"
#include "pellora/DoviUserInfo.h"
#include "pellora/GroupInfo.h"
#include "pellora/GroupUserInfo.h"
#include "pellora/LightlinkInfo.h"
#include "pellora/MessageInfo.h"
#include "pellora/NoteInfo.h"
#include "pellora/QrLoginInfo.h"
#include "pellora/RVDownloadInfo.h"
#include "pellora/RemarkInfo.h"
#include "pellora/ResourceInfo.h"
#include "pellora/RoamingExistFileInfo.h"
#include "pellora/RoamingInfo.h"
#include "pellora/UnivDownloadInfo.h"

namespace pellora::test {

inline std::string describe(const GroupInfo& g) {
    return "group " + g.groupid + " " + g.name + " " + g.group_type;
}
inline std::string describe(const GroupTypeInfo& t) {
    return t.group_type + " limit=" + std::to_string(t.member_limit);
}
inline std::string describe(const GroupCountInfo& c) {
    return "total=" + std::to_string(c.total) + " normal=" + std::to_string(c.normal);
}
inline std::string describe(const GroupJoinInfo& j) {
    return j.url + " " + j.chkcode;
}
inline std::string describe(const UpgradeGroup& u) {
    return u.msg + " cost=" + std::to_string(u.cost_per_month) + " wealth=" + std::to_string(u.wealth);
}
inline std::string describe(const GroupUserInfo& m) {
    return m.userid + ":" + m.role + ":" + m.nickname;
}
// The creator's userid comes from a nested record, so the line also shows that the inner object
// was read.
inline std::string describe(const CardInfo& c) {
    return "card " + c.id + "@" + c.groupid + " by " + c.creator.userid +
           " remarks=" + std::to_string(c.remarkcount);
}
inline std::string describe(const DeviceInfo& d) {
    return d.device_id + ":" + d.name + ":" + d.dev_type;
}
inline std::string describe(const RoamingInfo& r) {
    return r.roamingid + ":" + r.fileid + ":" + r.name;
}
// The list time comes first, then each entry closed by a semicolon. A sort_time of 9 with one
// entry r-1, 44, a gives "sort=9 r-1:44:a;", and an empty list leaves "sort=9 " with its trailing
// space.
inline std::string describe(const RoamingListInfo& l) {
    std::string text = "sort=" + std::to_string(l.sort_time) + " ";
    for (const RoamingInfo& r : l.roaminginfos) {
        // Needs the RoamingInfo overload to be declared above this function.
        text += describe(r) + ";";
    }
    return text;
}
inline std::string describe(const RoamingExistFileInfo& e) {
    return "kind=" + std::to_string(e.kind) + " roaming=" + e.roaminginfo.roamingid +
           " file=" + e.fileinfo.fileid;
}
inline std::string describe(const NoteInfo& n) {
    return "note " + n.id + "@" + n.groupid + " " + n.title + "/" + n.content;
}
// Reaches through card and file to fname, so a message whose nested card was not read shows an
// empty name at the end.
inline std::string describe(const MessageInfo& m) {
    return m.id + ":" + m.mtype + " by " + m.creator.userid + " on " + m.card.file.fname;
}
inline std::string describe(const QrLoginInfo& q) {
    return "action=" + q.action;
}
inline std::string describe(const LightlinkInfo& l) {
    return "link " + l.sid + "@" + l.fileid + " chkcode=" + l.chkcode +
           " clicks=" + std::to_string(l.clicked);
}
inline std::string describe(const RVDownloadInfo& d) {
    return "url=" + d.url + " sha1=" + d.sha1;
}
inline std::string describe(const DoviUserInfo& u) {
    return u.userid + ":" + u.nickname;
}
// std::to_string writes a number, so a set flag reads as 1 and not as true.
inline std::string describe(const ClientConfig& c) {
    return "allow_cache=" + std::to_string(c.allow_cache);
}
inline std::string describe(const ResourceInfo& r) {
    return r.type + "/" + r.id + ":" + r.name;
}
inline std::string describe(const UnivDownloadInfo& d) {
    return "store=" + d.store + " url=" + d.url;
}
inline std::string describe(const RemarkInfo& r) {
    return "remark " + r.id + " on " + r.cardid + " by " + r.creator.userid + ": " + r.content;
}

}  // namespace pellora::test
