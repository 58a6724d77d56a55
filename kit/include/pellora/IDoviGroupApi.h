#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/CardInfo.h"
#include "pellora/Export.h"
#include "pellora/FileInfo.h"
#include "pellora/GroupInfo.h"
#include "pellora/GroupUserInfo.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/Session.h"

namespace pellora {

// Groups (teams), the shared spaces that hold files: the user's groups, the temporary and the
// private group, their files, cards and members, joining by link and access code. Every method
// returns at once; the answer reaches the callback on a kit worker thread. Empty std::string values
// and null pointers leave their query value or member out. An empty id in the path of a change
// throws NimbException before anything is sent.
class PELLORA_EXPORT IDoviGroupApi {
public:
    virtual ~IDoviGroupApi() {}

    virtual void getGroups(const Session& session,
                           std::weak_ptr<INimbCallback<std::vector<GroupInfo>>> callback) = 0;
    virtual void getTemporaryGroup(const Session& session,
                                   std::weak_ptr<INimbCallback<GroupInfo>> callback) = 0;
    virtual void createGroup(const Session& session, const std::string& name, const std::string& type,
                             std::weak_ptr<INimbCallback<GroupInfo>> callback) = 0;
    virtual void getPrivateGroup(const Session& session,
                                 std::weak_ptr<INimbCallback<GroupInfo>> callback) = 0;
    virtual void getGroupFiles(const Session& session, const std::string& groupId, const std::string& filter,
                               const long long* offset, const long long* count, const std::string& orderBy,
                               const std::string& order,
                               std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) = 0;
    virtual void getPrivateFiles(const Session& session, const std::string& filter, const long long* offset,
                                 const long long* count, const std::string& orderBy, const std::string& order,
                                 std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) = 0;
    virtual void getMyGroups(const Session& session,
                             std::weak_ptr<INimbCallback<std::vector<GroupInfo>>> callback) = 0;
    virtual void getMyGroupCount(const Session& session,
                                 std::weak_ptr<INimbCallback<GroupCountInfo>> callback) = 0;
    virtual void getGroup(const Session& session, const std::string& groupId,
                          std::weak_ptr<INimbCallback<GroupInfo>> callback) = 0;
    // The group a join link leads to, as the joining user sees it.
    virtual void getJoinGroup(const Session& session, const std::string& groupId,
                              std::weak_ptr<INimbCallback<GroupInfo>> callback) = 0;
    virtual void joinGroup(const Session& session, const std::string& groupId, const std::string& chkcode,
                           std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void quitGroup(const Session& session, const std::string& groupId,
                           std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void getJoinUrl(const Session& session, const std::string& groupId,
                            std::weak_ptr<INimbCallback<GroupJoinInfo>> callback) = 0;
    virtual void upgradeGroup(const Session& session, const std::string& groupId,
                              const std::string& groupType,
                              std::weak_ptr<INimbCallback<UpgradeGroup>> callback) = 0;
    virtual void renameGroup(const Session& session, const std::string& groupId, const std::string& name,
                             std::weak_ptr<INimbCallbackVoid> callback) = 0;
    // The kinds of group the user may create.
    virtual void getCreationInfos(const Session& session,
                                  std::weak_ptr<INimbCallback<std::vector<GroupTypeInfo>>> callback) = 0;
    // Delivers the new access code of the group's join link.
    virtual void resetChkcode(const Session& session, const std::string& groupId,
                              std::weak_ptr<INimbCallback<std::string>> callback) = 0;
    virtual void deleteGroup(const Session& session, const std::string& groupId,
                             std::weak_ptr<INimbCallbackVoid> callback) = 0;
    // Cards changed since mtime, at most count; both numbers are always sent.
    virtual void getGroupCards(const Session& session, const std::string& groupId, const std::string& filter,
                               const long long& mtime, const long long& count,
                               std::weak_ptr<INimbCallback<std::vector<CardInfo>>> callback) = 0;
    virtual void getMembers(const Session& session, const std::string& groupId, const std::string& nickname,
                            std::weak_ptr<INimbCallback<std::vector<GroupUserInfo>>> callback) = 0;
    virtual void getMember(const Session& session, const std::string& groupId, const std::string& userId,
                           std::weak_ptr<INimbCallback<GroupUserInfo>> callback) = 0;
    virtual void setMemberRole(const Session& session, const std::string& groupId, const std::string& userId,
                               const std::string& role, std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void removeMember(const Session& session, const std::string& groupId, const std::string& userId,
                              std::weak_ptr<INimbCallbackVoid> callback) = 0;
    // Delivers the address others join the group by; an answer without one fails.
    virtual void getInviteUrl(const Session& session, const std::string& groupId,
                              std::weak_ptr<INimbCallback<std::string>> callback) = 0;
};

}  // namespace pellora
