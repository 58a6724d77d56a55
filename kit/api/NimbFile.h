/*
 * Declares file transfers whose outcome comes through a callback instead of a return value. There
 * are two families: the plain calls, and the V3 calls, which add a group id to downloads and label
 * lists to uploads and report FileInfoV3 instead of FileInfo. Only the V3 family has an upload for
 * cloud files. startTask is public and static, so other code can post a task with no NimbFile at
 * hand.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/INimbFile.h"

namespace pellora {

// The bare declaration is enough to declare startTask. Code that calls it must include the full
// task type, because destroying a unique_ptr needs the complete class.
class NimbTask;

// The file facade: each operation wraps the callback in its file adapter, builds the task and
// posts it to the upload or download pool. It holds nothing; deleting it leaves posted tasks
// running.
class NimbFile : public INimbFile {
public:
    void downloadCloudFile(const Session& session, const std::string& fileId, const std::string& localPath,
                           std::weak_ptr<INimbCallbackVoid> callback) override;
    void downloadHistoryFile(const Session& session, const std::string& historyId,
                             const std::string& localPath,
                             std::weak_ptr<INimbCallbackVoid> callback) override;
    void uploadRoamingFile(const Session& session, const std::string& groupId, const std::string& parentId,
                           const std::string& name, const std::string& fileId, const std::string& secureGuid,
                           const std::string& localPath,
                           std::weak_ptr<INimbCallback<FileInfo>> callback) override;
    void downloadCloudFileV3(const Session& session, const std::string& fileId, const std::string& localPath,
                             const std::string& groupId, std::weak_ptr<INimbCallbackVoid> callback) override;
    void downloadHistoryFileV3(const Session& session, const std::string& fileId,
                               const std::string& historyId, const std::string& localPath,
                               const std::string& groupId,
                               std::weak_ptr<INimbCallbackVoid> callback) override;
    // The callback stands in the middle of the list, before labelIds, while in the calls above it
    // comes last.
    void uploadCloudFileV3(const Session& session, const std::string& groupId, const std::string& parentId,
                           const std::string& name, const std::string& secureGuid,
                           const std::string& localPath, const std::vector<std::string>& parentPath,
                           std::weak_ptr<INimbCallback<FileInfoV3>> callback,
                           const std::vector<long long>& labelIds, const std::vector<std::string>& labelNames,
                           const std::string& fileId, bool checkName) override;
    // Takes fileId before localPath, whereas uploadCloudFileV3 has it after the labels, so
    // arguments cannot be carried over from one call to the other unchanged.
    void uploadRoamingFileV3(const Session& session, const std::string& groupId, const std::string& parentId,
                             const std::string& name, const std::string& secureGuid,
                             const std::string& fileId, const std::string& localPath,
                             std::weak_ptr<INimbCallback<FileInfoV3>> callback,
                             const std::vector<long long>& labelIds,
                             const std::vector<std::string>& labelNames) override;

    // Hands the task to the pool of its type.
    static void startTask(std::unique_ptr<NimbTask> task);
};

}  // namespace pellora
