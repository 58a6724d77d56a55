#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/FileInfoV3.h"
#include "pellora/GroupInfoV3.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/Session.h"

namespace pellora {

// Groups, the shared spaces that hold files, and their members. Every method returns at once; the
// answer reaches the callback on a kit worker thread. Empty std::string values and null pointers
// leave their member or query value out. Group and user ids sent as numbers must be decimal numbers
// of 64 bits, else the call throws NimbException before anything is sent; so does an empty id in
// the path of a change.
class PELLORA_EXPORT IDoviV3GroupApi {
public:
    virtual ~IDoviV3GroupApi() {}

    virtual void createGroup(const Session& session, const std::string& name,
                             std::weak_ptr<INimbCallback<GroupInfoV3>> callback) = 0;
    virtual void getGroup(const Session& session, const std::string& groupId, bool withRecentMembers,
                          std::weak_ptr<INimbCallback<GroupInfoV3>> callback) = 0;
    virtual void getGroups(const Session& session, bool withRecentMembers, bool ignoreTemporary,
                           bool ignoreSpecial, bool multiIncluded,
                           std::weak_ptr<INimbCallback<std::vector<GroupInfoV3>>> callback) = 0;
    virtual void getGroupFiles(const Session& session, const std::string& groupId,
                               const std::string& parentId, const long long* offset, const long long* count,
                               const char* orderBy, const char* order, const char* exts, const char* filter,
                               std::weak_ptr<INimbCallback<std::vector<FileInfoV3>>> callback) = 0;
    virtual void getSpecialGroup(const Session& session,
                                 std::weak_ptr<INimbCallback<GroupInfoV3>> callback) = 0;
    // The caller's rights on the root folder of each group.
    virtual void getRootPermissions(const Session& session, const std::vector<std::string>& groupIds,
                                    std::weak_ptr<INimbCallback<std::vector<Permission>>> callback) = 0;
    virtual void addMembers(const Session& session, const std::string& groupId,
                            const std::vector<std::string>& userIds, const char* role,
                            std::weak_ptr<INimbCallback<std::vector<GroupUserInfoV3>>> callback) = 0;
    virtual void removeMember(const Session& session, const std::string& groupId, const std::string& userId,
                              std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void deleteGroup(const Session& session, const std::string& groupId,
                             std::weak_ptr<INimbCallbackVoid> callback) = 0;
    // The account is sent only for a group id that reads as 0.
    virtual void setMemberRole(const Session& session, const std::string& groupId, const std::string& userId,
                               const std::string& role, const char* account,
                               std::weak_ptr<INimbCallbackVoid> callback) = 0;
};

}  // namespace pellora
