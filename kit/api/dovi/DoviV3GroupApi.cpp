/*
 * Manages groups, their members and the listing of their files, turning each method into one
 * request. Optional switches are first mapped to a fixed text or to null and then handed to the
 * query. Lists end in submitRecords with the record type spelled out, single results in
 * submitRecord, and calls without a result in submitVoid. The weak callback is moved into that
 * last step, so it must not be used afterwards.
 */
#include "api/dovi/DoviV3GroupApi.h"

#include "core/util/TextUtil.h"
#include "model/FileV3Tags.h"
#include "model/GroupV3Tags.h"

namespace pellora {

namespace {

// The one "ignore" value two flags make; null for neither.
const char* ignoredGroups(bool temporary, bool special) {
    // The case of both flags has to be tested first. If the test for temporary alone came earlier,
    // (true, true) would yield "tmp" and the special part would be lost. The results are string
    // literals, so the returned pointer stays valid and nobody frees it.
    if (temporary && special) {
        return "tmp,special";
    }
    if (temporary) {
        return "tmp";
    }
    return special ? "special" : nullptr;
}

}  // namespace

DoviV3GroupApi::DoviV3GroupApi() = default;

DoviV3GroupApi::~DoviV3GroupApi() = default;

void DoviV3GroupApi::createGroup(const Session& session, const std::string& name,
                                 std::weak_ptr<INimbCallback<GroupInfoV3>> callback) {
    call(&session, kPost).path("/api/v3/groups").json("name", name).submitRecord(std::move(callback));
}

// Recent members are requested by the text "recent_members"; without the flag the value handed
// over is null, not an empty string.
void DoviV3GroupApi::getGroup(const Session& session, const std::string& groupId, bool withRecentMembers,
                              std::weak_ptr<INimbCallback<GroupInfoV3>> callback) {
    call(&session, kGet)
        .path("/api/v3/groups")
        .segment(groupId)
        .query("include", withRecentMembers ? "recent_members" : nullptr)
        .submitRecord(std::move(callback));
}

void DoviV3GroupApi::getGroups(const Session& session, bool withRecentMembers, bool ignoreTemporary,
                               bool ignoreSpecial, bool multiIncluded,
                               std::weak_ptr<INimbCallback<std::vector<GroupInfoV3>>> callback) {
    // Both ignore flags share one query value: (true, false) gives "tmp", (false, true) gives
    // "special" and (true, true) gives "tmp,special". multi_included is "true" or null, never
    // "false".
    call(&session, kGet)
        .path("/api/v3/groups")
        .query("include", withRecentMembers ? "recent_members" : nullptr)
        .query("ignore", ignoredGroups(ignoreTemporary, ignoreSpecial))
        .query("multi_included", multiIncluded ? "true" : nullptr)
        .submitRecords<GroupInfosV3>(std::move(callback));
}

void DoviV3GroupApi::getGroupFiles(const Session& session, const std::string& groupId,
                                   const std::string& parentId, const long long* offset,
                                   const long long* count, const char* orderBy, const char* order,
                                   const char* exts, const char* filter,
                                   std::weak_ptr<INimbCallback<std::vector<FileInfoV3>>> callback) {
    // The template argument is FileInfosV3, while the callback takes a vector of FileInfoV3; the
    // two names differ by one letter and are easy to mix up.
    call(&session, kGet)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/files")
        .query("parentid", parentId)
        .query("offset", offset)
        .query("count", count)
        .query("orderby", orderBy)
        .query("order", order)
        .query("exts", exts)
        .query("filter", filter)
        .submitRecords<FileInfosV3>(std::move(callback));
}

// The word special stands where getGroup puts a group id, so the caller needs no id to reach this
// group.
void DoviV3GroupApi::getSpecialGroup(const Session& session,
                                     std::weak_ptr<INimbCallback<GroupInfoV3>> callback) {
    call(&session, kGet).path("/api/v3/groups/special").submitRecord(std::move(callback));
}

// Reads permissions but uses POST, because the group ids are sent as a list in the body.
void DoviV3GroupApi::getRootPermissions(const Session& session, const std::vector<std::string>& groupIds,
                                        std::weak_ptr<INimbCallback<std::vector<Permission>>> callback) {
    call(&session, kPost)
        .path("/api/v3/groups/root_permission")
        .jsonIds("groupids", groupIds)
        .submitRecords<Permissions>(std::move(callback));
}

// The users go in the body, so several can be added at once, whereas removeMember puts a single
// user id in the path and takes one per call.
void DoviV3GroupApi::addMembers(const Session& session, const std::string& groupId,
                                const std::vector<std::string>& userIds, const char* role,
                                std::weak_ptr<INimbCallback<std::vector<GroupUserInfoV3>>> callback) {
    call(&session, kPost)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/members")
        .jsonIds("userids", userIds)
        .json("role", role)
        .submitRecords<GroupUserInfosV3>(std::move(callback));
}

void DoviV3GroupApi::removeMember(const Session& session, const std::string& groupId,
                                  const std::string& userId, std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kDelete)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/members")
        .segment(userId)
        .submitVoid(std::move(callback));
}

void DoviV3GroupApi::deleteGroup(const Session& session, const std::string& groupId,
                                 std::weak_ptr<INimbCallbackVoid> callback) {
    // The path equals that of getGroup; the DELETE verb makes the difference.
    call(&session, kDelete).path("/api/v3/groups").segment(groupId).submitVoid(std::move(callback));
}

// For group id "0" the given account is passed on, while for "42" it is replaced by null, even if
// the caller supplied one. The comparison is made on the number, not on the text, so an id such as
// "00" would count as 0 too.
void DoviV3GroupApi::setMemberRole(const Session& session, const std::string& groupId,
                                   const std::string& userId, const std::string& role, const char* account,
                                   std::weak_ptr<INimbCallbackVoid> callback) {
    // The service wants the account only where the group id reads as 0.
    call(&session, kPut)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/members")
        .segment(userId)
        .json("role", role)
        .json("account", stringToInt64(groupId) == 0 ? account : nullptr)
        .submitVoid(std::move(callback));
}

}  // namespace pellora
