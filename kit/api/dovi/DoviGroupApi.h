/*
 * Declares the group operations of IDoviGroupApi, implemented with the request builder inherited
 * from DoviBaseApi. The callback type shows the form of the answer: a vector for a list, one
 * record, one string, or INimbCallbackVoid where no data is handed back. The callbacks are weak
 * pointers, so passing one does not keep it alive; its owner has to hold it for as long as the
 * answer is wanted.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviGroupApi.h"

namespace pellora {

// The V1 group client. It keeps no state between calls; any thread may call it.
class DoviGroupApi : public IDoviGroupApi, public DoviBaseApi {
public:
    DoviGroupApi();
    ~DoviGroupApi() override;

    void getGroups(const Session& session,
                   std::weak_ptr<INimbCallback<std::vector<GroupInfo>>> callback) override;
    void getTemporaryGroup(const Session& session, std::weak_ptr<INimbCallback<GroupInfo>> callback) override;
    void createGroup(const Session& session, const std::string& name, const std::string& type,
                     std::weak_ptr<INimbCallback<GroupInfo>> callback) override;
    void getPrivateGroup(const Session& session, std::weak_ptr<INimbCallback<GroupInfo>> callback) override;
    // offset and count are pointers so that null can stand for "not given". filter, orderBy and
    // order are references and need a string, even if it is empty.
    void getGroupFiles(const Session& session, const std::string& groupId, const std::string& filter,
                       const long long* offset, const long long* count, const std::string& orderBy,
                       const std::string& order,
                       std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) override;
    void getPrivateFiles(const Session& session, const std::string& filter, const long long* offset,
                         const long long* count, const std::string& orderBy, const std::string& order,
                         std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) override;
    void getMyGroups(const Session& session,
                     std::weak_ptr<INimbCallback<std::vector<GroupInfo>>> callback) override;
    void getMyGroupCount(const Session& session,
                         std::weak_ptr<INimbCallback<GroupCountInfo>> callback) override;
    void getGroup(const Session& session, const std::string& groupId,
                  std::weak_ptr<INimbCallback<GroupInfo>> callback) override;
    // Sends a get and yields a GroupInfo; it takes no code. joinGroup is the operation that posts
    // one.
    void getJoinGroup(const Session& session, const std::string& groupId,
                      std::weak_ptr<INimbCallback<GroupInfo>> callback) override;
    void joinGroup(const Session& session, const std::string& groupId, const std::string& chkcode,
                   std::weak_ptr<INimbCallbackVoid> callback) override;
    void quitGroup(const Session& session, const std::string& groupId,
                   std::weak_ptr<INimbCallbackVoid> callback) override;
    void getJoinUrl(const Session& session, const std::string& groupId,
                    std::weak_ptr<INimbCallback<GroupJoinInfo>> callback) override;
    void upgradeGroup(const Session& session, const std::string& groupId, const std::string& groupType,
                      std::weak_ptr<INimbCallback<UpgradeGroup>> callback) override;
    // Hands back no text, unlike renameFolder of the folder client, whose callback takes a string.
    // The two renames therefore cannot share a callback.
    void renameGroup(const Session& session, const std::string& groupId, const std::string& name,
                     std::weak_ptr<INimbCallbackVoid> callback) override;
    void getCreationInfos(const Session& session,
                          std::weak_ptr<INimbCallback<std::vector<GroupTypeInfo>>> callback) override;
    // Yields a string from the answer, so the caller can learn the code without a further
    // getGroup.
    void resetChkcode(const Session& session, const std::string& groupId,
                      std::weak_ptr<INimbCallback<std::string>> callback) override;
    void deleteGroup(const Session& session, const std::string& groupId,
                     std::weak_ptr<INimbCallbackVoid> callback) override;
    // Both numbers are required. A literal 0 here is the number zero, whereas a literal 0 for
    // offset or count in the file lists is a null pointer.
    void getGroupCards(const Session& session, const std::string& groupId, const std::string& filter,
                       const long long& mtime, const long long& count,
                       std::weak_ptr<INimbCallback<std::vector<CardInfo>>> callback) override;
    void getMembers(const Session& session, const std::string& groupId, const std::string& nickname,
                    std::weak_ptr<INimbCallback<std::vector<GroupUserInfo>>> callback) override;
    // The group id comes before the user id here, in setMemberRole and in removeMember. Both are
    // strings, so swapped arguments still compile and address a different path.
    void getMember(const Session& session, const std::string& groupId, const std::string& userId,
                   std::weak_ptr<INimbCallback<GroupUserInfo>> callback) override;
    // role is sent as given; no list of permitted values is kept in this class.
    void setMemberRole(const Session& session, const std::string& groupId, const std::string& userId,
                       const std::string& role, std::weak_ptr<INimbCallbackVoid> callback) override;
    void removeMember(const Session& session, const std::string& groupId, const std::string& userId,
                      std::weak_ptr<INimbCallbackVoid> callback) override;
    // Yields the url as a plain string, whereas getJoinUrl yields a GroupJoinInfo record.
    void getInviteUrl(const Session& session, const std::string& groupId,
                      std::weak_ptr<INimbCallback<std::string>> callback) override;
};

}  // namespace pellora
