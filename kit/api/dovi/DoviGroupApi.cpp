/*
 * Builds the requests for groups, their members, their cards and their file lists. Each operation
 * is one chained expression: call() takes the session and the HTTP verb, path() and segment() add
 * path pieces in order, query() or json() add values, and the closing submit call settles the form
 * of answer the callback receives. The two file lists share fileListQuery, so they send the same
 * five query names. Nothing is stored between operations, and ids and names are passed on without
 * checks here.
 */
#include "api/dovi/DoviGroupApi.h"

#include "model/DocumentV1FileTags.h"
#include "model/DocumentV1GroupTags.h"

namespace pellora {

namespace {

// The optional query of a file list.
ApiMethod& fileListQuery(ApiMethod& method, const std::string& filter, const long long* offset,
                         const long long* count, const std::string& orderBy, const std::string& order) {
    // offset and count are handed on as pointers without being read here, which keeps "no value"
    // distinct from zero; dereferencing them at this point would lose that and fail on null. The
    // result is a reference, not a copy, so the caller can go on adding to the request, as
    // getPrivateFiles does with its header.
    return method.query("filter", filter)
        .query("offset", offset)
        .query("count", count)
        .query("orderby", orderBy)
        .query("order", order);
}

}  // namespace

DoviGroupApi::DoviGroupApi() = default;

DoviGroupApi::~DoviGroupApi() = default;

// The answer is a list, so submitRecords is told the type GroupInfos explicitly, while the
// callback takes a plain vector of GroupInfo. The other list operations follow the same pattern
// with their own types.
void DoviGroupApi::getGroups(const Session& session,
                             std::weak_ptr<INimbCallback<std::vector<GroupInfo>>> callback) {
    call(&session, kGet).path("/api/groups").submitRecords<GroupInfos>(std::move(callback));
}

// The fixed word temporary stands where getGroup puts a group id, and a single record comes back,
// not a list.
void DoviGroupApi::getTemporaryGroup(const Session& session,
                                     std::weak_ptr<INimbCallback<GroupInfo>> callback) {
    call(&session, kGet).path("/api/groups/temporary").submitRecord(std::move(callback));
}

// The body member is called type here, whereas upgradeGroup sends grouptype; keep the two
// spellings apart when changing either.
void DoviGroupApi::createGroup(const Session& session, const std::string& name, const std::string& type,
                               std::weak_ptr<INimbCallback<GroupInfo>> callback) {
    call(&session, kPost)
        .path("/api/groups")
        .json("name", name)
        .json("type", type)
        .submitRecord(std::move(callback));
}

void DoviGroupApi::getPrivateGroup(const Session& session, std::weak_ptr<INimbCallback<GroupInfo>> callback) {
    call(&session, kGet).path("/api/groups/private").submitRecord(std::move(callback));
}

// The group's path is built first and passed to the helper, which adds the query; the submit call
// then acts on what the helper returns. Group "42" gives /api/groups/42/files.
void DoviGroupApi::getGroupFiles(const Session& session, const std::string& groupId,
                                 const std::string& filter, const long long* offset, const long long* count,
                                 const std::string& orderBy, const std::string& order,
                                 std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) {
    fileListQuery(call(&session, kGet).path("/api/groups").segment(groupId).path("/files"), filter, offset,
                  count, orderBy, order)
        .submitRecords<FileInfos>(std::move(callback));
}

// Takes no group id, because private is a fixed part of the path. Apart from the path and the
// extra header, the request is built like that of getGroupFiles.
void DoviGroupApi::getPrivateFiles(const Session& session, const std::string& filter, const long long* offset,
                                   const long long* count, const std::string& orderBy,
                                   const std::string& order,
                                   std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) {
    // The builder already asks for gzip; the service has always been sent this line a second time.
    fileListQuery(call(&session, kGet).path("/api/groups/private/files"), filter, offset, count, orderBy,
                  order)
        .header("Accept-Encoding", "gzip")
        .submitRecords<FileInfos>(std::move(callback));
}

void DoviGroupApi::getMyGroups(const Session& session,
                               std::weak_ptr<INimbCallback<std::vector<GroupInfo>>> callback) {
    call(&session, kGet).path("/api/groups/mine").submitRecords<GroupInfos>(std::move(callback));
}

// Asks the service for the count, so the list of getMyGroups need not be fetched and counted. The
// callback gets a GroupCountInfo record, not a bare number.
void DoviGroupApi::getMyGroupCount(const Session& session,
                                   std::weak_ptr<INimbCallback<GroupCountInfo>> callback) {
    call(&session, kGet).path("/api/groups/mine/count").submitRecord(std::move(callback));
}

// The id takes the place that mine, private and temporary take in other paths. An id of "mine"
// would give /api/groups/mine, which is the path of getMyGroups, whose answer is read as a list
// and not as one record.
void DoviGroupApi::getGroup(const Session& session, const std::string& groupId,
                            std::weak_ptr<INimbCallback<GroupInfo>> callback) {
    call(&session, kGet).path("/api/groups").segment(groupId).submitRecord(std::move(callback));
}

// Reads from the path that joinGroup posts to: for group "42" both use /api/groups/42/join. The
// verb separates the two, so it must not be changed on its own.
void DoviGroupApi::getJoinGroup(const Session& session, const std::string& groupId,
                                std::weak_ptr<INimbCallback<GroupInfo>> callback) {
    call(&session, kGet).path("/api/groups").segment(groupId).path("/join").submitRecord(std::move(callback));
}

// The code goes in the JSON body, not in the query. No record is handed back, so a caller that
// needs the group afterwards has to ask for it with getGroup.
void DoviGroupApi::joinGroup(const Session& session, const std::string& groupId, const std::string& chkcode,
                             std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kPost)
        .path("/api/groups")
        .segment(groupId)
        .path("/join")
        .json("chkcode", chkcode)
        .submitVoid(std::move(callback));
}

// The request names no user, so who leaves can follow only from the session. removeMember is the
// operation that names the user.
void DoviGroupApi::quitGroup(const Session& session, const std::string& groupId,
                             std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kPost).path("/api/groups").segment(groupId).path("/quit").submitVoid(std::move(callback));
}

void DoviGroupApi::getJoinUrl(const Session& session, const std::string& groupId,
                              std::weak_ptr<INimbCallback<GroupJoinInfo>> callback) {
    call(&session, kGet)
        .path("/api/groups")
        .segment(groupId)
        .path("/join_url")
        .submitRecord(std::move(callback));
}

// The callback gets an UpgradeGroup record and not the changed GroupInfo.
void DoviGroupApi::upgradeGroup(const Session& session, const std::string& groupId,
                                const std::string& groupType,
                                std::weak_ptr<INimbCallback<UpgradeGroup>> callback) {
    call(&session, kPut)
        .path("/api/groups")
        .segment(groupId)
        .path("/upgrade")
        .json("grouptype", groupType)
        .submitRecord(std::move(callback));
}

void DoviGroupApi::renameGroup(const Session& session, const std::string& groupId, const std::string& name,
                               std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kPut)
        .path("/api/groups")
        .segment(groupId)
        .path("/rename")
        .json("name", name)
        .submitVoid(std::move(callback));
}

void DoviGroupApi::getCreationInfos(const Session& session,
                                    std::weak_ptr<INimbCallback<std::vector<GroupTypeInfo>>> callback) {
    call(&session, kGet).path("/api/groups/creationinfos").submitRecords<GroupTypeInfos>(std::move(callback));
}

// No code is sent, so the caller cannot choose one. The text under chkcode in the answer is what
// the callback is meant to receive.
void DoviGroupApi::resetChkcode(const Session& session, const std::string& groupId,
                                std::weak_ptr<INimbCallback<std::string>> callback) {
    call(&session, kPut)
        .path("/api/groups")
        .segment(groupId)
        .path("/chkcode")
        .submitText(std::move(callback), "chkcode");
}

// Shares its path with getGroup; the delete verb is what tells the two requests apart.
void DoviGroupApi::deleteGroup(const Session& session, const std::string& groupId,
                               std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kDelete).path("/api/groups").segment(groupId).submitVoid(std::move(callback));
}

// mtime and count are references, not pointers as in the file lists, so a caller cannot leave them
// out and a zero is passed on as a zero. detail is fixed at "1" and is not open to callers.
void DoviGroupApi::getGroupCards(const Session& session, const std::string& groupId,
                                 const std::string& filter, const long long& mtime, const long long& count,
                                 std::weak_ptr<INimbCallback<std::vector<CardInfo>>> callback) {
    call(&session, kGet)
        .path("/api/groups")
        .segment(groupId)
        .path("/cards")
        .query("filter", filter)
        .query("mtime", mtime)
        .query("count", count)
        .query("detail", "1")
        .submitRecords<CardInfos>(std::move(callback));
}

// The nickname is sent as a query value; no members are filtered on this side.
void DoviGroupApi::getMembers(const Session& session, const std::string& groupId, const std::string& nickname,
                              std::weak_ptr<INimbCallback<std::vector<GroupUserInfo>>> callback) {
    call(&session, kGet)
        .path("/api/groups")
        .segment(groupId)
        .path("/members")
        .query("nickname", nickname)
        .submitRecords<GroupUserInfos>(std::move(callback));
}

// The user id is a path segment: group "42" and user "7" give /api/groups/42/members/7.
// setMemberRole and removeMember address the same path with put and delete, so a change to the
// path concerns all three.
void DoviGroupApi::getMember(const Session& session, const std::string& groupId, const std::string& userId,
                             std::weak_ptr<INimbCallback<GroupUserInfo>> callback) {
    call(&session, kGet)
        .path("/api/groups")
        .segment(groupId)
        .path("/members")
        .segment(userId)
        .submitRecord(std::move(callback));
}

void DoviGroupApi::setMemberRole(const Session& session, const std::string& groupId,
                                 const std::string& userId, const std::string& role,
                                 std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kPut)
        .path("/api/groups")
        .segment(groupId)
        .path("/members")
        .segment(userId)
        .json("role", role)
        .submitVoid(std::move(callback));
}

void DoviGroupApi::removeMember(const Session& session, const std::string& groupId, const std::string& userId,
                                std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kDelete)
        .path("/api/groups")
        .segment(groupId)
        .path("/members")
        .segment(userId)
        .submitVoid(std::move(callback));
}

// The path ends in invite_info while the key of the wanted text is invite_url. The two names
// differ and are not to be aligned.
void DoviGroupApi::getInviteUrl(const Session& session, const std::string& groupId,
                                std::weak_ptr<INimbCallback<std::string>> callback) {
    // The one group operation the service offers on its V3 paths only.
    call(&session, kGet)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/invite_info")
        .submitNonEmptyText(std::move(callback), "invite_url");
}

}  // namespace pellora
