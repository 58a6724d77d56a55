/*
 * Declares the client for groups: creating, reading and deleting them, listing their files, and
 * managing members and roles. Answers come through weakly held callbacks, which the caller must
 * keep alive. Pointer parameters can be null; references cannot.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviV3GroupApi.h"

namespace pellora {

// The group client. It keeps no state between calls; any thread may call it.
class DoviV3GroupApi : public IDoviV3GroupApi, public DoviBaseApi {
public:
    DoviV3GroupApi();
    ~DoviV3GroupApi() override;

    void createGroup(const Session& session, const std::string& name,
                     std::weak_ptr<INimbCallback<GroupInfoV3>> callback) override;
    void getGroup(const Session& session, const std::string& groupId, bool withRecentMembers,
                  std::weak_ptr<INimbCallback<GroupInfoV3>> callback) override;
    // Four flags of the same type stand side by side, so a wrong order compiles silently; the
    // order is recent members, temporary, special, multi-included.
    void getGroups(const Session& session, bool withRecentMembers, bool ignoreTemporary, bool ignoreSpecial,
                   bool multiIncluded,
                   std::weak_ptr<INimbCallback<std::vector<GroupInfoV3>>> callback) override;
    // The listing covers the entries under parentId. Everything after it, from offset to filter,
    // is a pointer and may be left null by the caller, and the four C strings depend on their
    // position alone.
    void getGroupFiles(const Session& session, const std::string& groupId, const std::string& parentId,
                       const long long* offset, const long long* count, const char* orderBy,
                       const char* order, const char* exts, const char* filter,
                       std::weak_ptr<INimbCallback<std::vector<FileInfoV3>>> callback) override;
    void getSpecialGroup(const Session& session, std::weak_ptr<INimbCallback<GroupInfoV3>> callback) override;
    void getRootPermissions(const Session& session, const std::vector<std::string>& groupIds,
                            std::weak_ptr<INimbCallback<std::vector<Permission>>> callback) override;
    void addMembers(const Session& session, const std::string& groupId,
                    const std::vector<std::string>& userIds, const char* role,
                    std::weak_ptr<INimbCallback<std::vector<GroupUserInfoV3>>> callback) override;
    void removeMember(const Session& session, const std::string& groupId, const std::string& userId,
                      std::weak_ptr<INimbCallbackVoid> callback) override;
    void deleteGroup(const Session& session, const std::string& groupId,
                     std::weak_ptr<INimbCallbackVoid> callback) override;
    // role is required as a string, while in addMembers it is a pointer. account reaches the
    // request only for a group id equal to 0.
    void setMemberRole(const Session& session, const std::string& groupId, const std::string& userId,
                       const std::string& role, const char* account,
                       std::weak_ptr<INimbCallbackVoid> callback) override;
};

}  // namespace pellora
