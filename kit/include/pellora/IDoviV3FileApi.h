#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/BatchResultV3.h"
#include "pellora/Export.h"
#include "pellora/FileInfoV3.h"
#include "pellora/INimbCallback.h"
#include "pellora/Session.h"
#include "pellora/UnivDownloadInfo.h"

namespace pellora {

// A group's files: new documents and folders, batch copy, move and delete, renaming, metadata,
// previews, commits of uploads and download information. Every method returns at once; the answer
// reaches the callback on a kit worker thread.
//
// Empty std::string values and null pointers leave their member or query value out. Ids the service
// takes as numbers (parent ids of new documents and batch targets, file ids of batches, group ids
// of targets and previews) must be decimal numbers of 64 bits: any other text throws NimbException
// before anything is sent, and so does an empty one, except an empty parent id, which names the
// group's root. An empty id in the path of a change throws as well.
class PELLORA_EXPORT IDoviV3FileApi {
public:
    IDoviV3FileApi();
    IDoviV3FileApi(const IDoviV3FileApi& other);
    IDoviV3FileApi& operator=(const IDoviV3FileApi& other) = default;
    virtual ~IDoviV3FileApi();

    virtual void newEmptyFile(const Session& session, const std::string& groupId, const std::string& parentId,
                              const std::string& name, std::weak_ptr<INimbCallback<FileInfoV3>> callback) = 0;
    virtual void createFolder(const Session& session, const std::string& groupId, const std::string& parentId,
                              const std::string& name, std::weak_ptr<INimbCallback<FileInfoV3>> callback) = 0;
    virtual void copyFiles(const Session& session, const std::string& groupId,
                           const std::vector<std::string>& fileIds, const std::string& targetParentId,
                           const std::string& targetGroupId,
                           std::weak_ptr<INimbCallback<BatchResultV3>> callback) = 0;
    // A null target group keeps the files in their group.
    virtual void moveFiles(const Session& session, const std::string& groupId,
                           const std::vector<std::string>& fileIds, const std::string& targetParentId,
                           const char* targetGroupId,
                           std::weak_ptr<INimbCallback<BatchResultV3>> callback) = 0;
    virtual void deleteFiles(const Session& session, const std::string& groupId,
                             const std::vector<std::string>& fileIds,
                             std::weak_ptr<INimbCallback<BatchResultV3>> callback) = 0;
    virtual void renameFile(const Session& session, const std::string& groupId, const std::string& fileId,
                            const std::string& newName,
                            std::weak_ptr<INimbCallback<FileInfoV3>> callback) = 0;
    virtual void getFile(const Session& session, const std::string& groupId, const std::string& fileId,
                         std::weak_ptr<INimbCallback<FileInfoV3>> callback) = 0;
    virtual void getBatchProgress(const Session& session, const std::string& groupId,
                                  const std::string& taskId,
                                  std::weak_ptr<INimbCallback<BatchProgress>> callback) = 0;
    // Delivers the preview's address; an answer without one reaches onFailed.
    virtual void getPreviewUrl(const Session& session, const std::string& fileId, const char* groupId,
                               bool recycled, std::weak_ptr<INimbCallback<std::string>> callback) = 0;
    // Records an uploaded file; parentPath, when given, is sent also when empty.
    virtual void commitFile(const Session& session, const std::string& groupId, const std::string& parentId,
                            const char* name, long long size, const char* sha1,
                            const std::vector<std::string>* parentPath, const char* storeId,
                            const char* fileId, const char* store, const std::string& secureGuid,
                            std::weak_ptr<INimbCallback<FileInfoV3>> callback) = 0;
    virtual void getDownloadInfo(const Session& session, const std::string& groupId,
                                 const std::string& fileId, bool blocks, const char* store,
                                 std::weak_ptr<INimbCallback<DownloadInfo>> callback) = 0;
    virtual void getHistoryDownloadInfo(const Session& session, const std::string& fileId,
                                        const std::string& groupId, const std::string& historyId, bool blocks,
                                        const char* store,
                                        std::weak_ptr<INimbCallback<DownloadInfo>> callback) = 0;
};

}  // namespace pellora
