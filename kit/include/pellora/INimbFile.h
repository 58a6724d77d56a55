#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/FileInfo.h"
#include "pellora/FileInfoV3.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/Session.h"

namespace pellora {

// The file facade: uploads and downloads of cloud, history and roaming files. Every operation
// returns at once; the transfer runs on the kit's upload or download pool and reports through the
// callback. The callback object derives from its result callback first and from
// INimbProcessCallback second; progress, the hash notices and the cancel flag reach it through
// that second part. A cancelled transfer ends with onFailed(0, "cancel", "cancel"), never with
// onSuccessed.
class INimbFile {
public:
    virtual ~INimbFile() {}

    virtual void downloadCloudFile(const Session& session, const std::string& fileId,
                                   const std::string& localPath,
                                   std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void downloadHistoryFile(const Session& session, const std::string& historyId,
                                     const std::string& localPath,
                                     std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void uploadRoamingFile(const Session& session, const std::string& groupId,
                                   const std::string& parentId, const std::string& name,
                                   const std::string& fileId, const std::string& secureGuid,
                                   const std::string& localPath,
                                   std::weak_ptr<INimbCallback<FileInfo>> callback) = 0;
    virtual void downloadCloudFileV3(const Session& session, const std::string& fileId,
                                     const std::string& localPath, const std::string& groupId,
                                     std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void downloadHistoryFileV3(const Session& session, const std::string& fileId,
                                       const std::string& historyId, const std::string& localPath,
                                       const std::string& groupId,
                                       std::weak_ptr<INimbCallbackVoid> callback) = 0;
    // Empty parent path and label lists are not sent.
    virtual void uploadCloudFileV3(const Session& session, const std::string& groupId,
                                   const std::string& parentId, const std::string& name,
                                   const std::string& secureGuid, const std::string& localPath,
                                   const std::vector<std::string>& parentPath,
                                   std::weak_ptr<INimbCallback<FileInfoV3>> callback,
                                   const std::vector<long long>& labelIds,
                                   const std::vector<std::string>& labelNames, const std::string& fileId,
                                   bool checkName) = 0;
    virtual void uploadRoamingFileV3(const Session& session, const std::string& groupId,
                                     const std::string& parentId, const std::string& name,
                                     const std::string& secureGuid, const std::string& fileId,
                                     const std::string& localPath,
                                     std::weak_ptr<INimbCallback<FileInfoV3>> callback,
                                     const std::vector<long long>& labelIds,
                                     const std::vector<std::string>& labelNames) = 0;
};

}  // namespace pellora
