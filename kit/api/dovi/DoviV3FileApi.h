/*
 * Declares the client for working with files inside a group: creating, copying, moving, deleting,
 * renaming, reading, committing and downloading them. Results arrive through weakly held
 * callbacks, so the caller has to own the callback object until it has been called. Parameters
 * given as pointers can be null, while those given as string references always need a string
 * object.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviV3FileApi.h"

namespace pellora {

// The client of a group's files. It keeps no state between calls; any thread may call it.
class DoviV3FileApi : public IDoviV3FileApi, public DoviBaseApi {
public:
    DoviV3FileApi();
    ~DoviV3FileApi() override;

    void newEmptyFile(const Session& session, const std::string& groupId, const std::string& parentId,
                      const std::string& name, std::weak_ptr<INimbCallback<FileInfoV3>> callback) override;
    // Takes the same arguments as newEmptyFile and also yields a FileInfoV3, so the compiler will
    // not notice if one is called in place of the other.
    void createFolder(const Session& session, const std::string& groupId, const std::string& parentId,
                      const std::string& name, std::weak_ptr<INimbCallback<FileInfoV3>> callback) override;
    void copyFiles(const Session& session, const std::string& groupId,
                   const std::vector<std::string>& fileIds, const std::string& targetParentId,
                   const std::string& targetGroupId,
                   std::weak_ptr<INimbCallback<BatchResultV3>> callback) override;
    // targetGroupId is a raw pointer here but a string in copyFiles; passing null to the latter
    // would try to build a string from a null pointer.
    void moveFiles(const Session& session, const std::string& groupId,
                   const std::vector<std::string>& fileIds, const std::string& targetParentId,
                   const char* targetGroupId, std::weak_ptr<INimbCallback<BatchResultV3>> callback) override;
    void deleteFiles(const Session& session, const std::string& groupId,
                     const std::vector<std::string>& fileIds,
                     std::weak_ptr<INimbCallback<BatchResultV3>> callback) override;
    void renameFile(const Session& session, const std::string& groupId, const std::string& fileId,
                    const std::string& newName, std::weak_ptr<INimbCallback<FileInfoV3>> callback) override;
    void getFile(const Session& session, const std::string& groupId, const std::string& fileId,
                 std::weak_ptr<INimbCallback<FileInfoV3>> callback) override;
    void getBatchProgress(const Session& session, const std::string& groupId, const std::string& taskId,
                          std::weak_ptr<INimbCallback<BatchProgress>> callback) override;
    // groupId follows fileId and can be null, since the file alone determines the path.
    void getPreviewUrl(const Session& session, const std::string& fileId, const char* groupId, bool recycled,
                       std::weak_ptr<INimbCallback<std::string>> callback) override;
    // sha1, storeId, fileId and store are neighbouring or nearby C strings, so a wrong order goes
    // unnoticed by the compiler. size is a plain value and has no null form.
    void commitFile(const Session& session, const std::string& groupId, const std::string& parentId,
                    const char* name, long long size, const char* sha1,
                    const std::vector<std::string>* parentPath, const char* storeId, const char* fileId,
                    const char* store, const std::string& secureGuid,
                    std::weak_ptr<INimbCallback<FileInfoV3>> callback) override;
    void getDownloadInfo(const Session& session, const std::string& groupId, const std::string& fileId,
                         bool blocks, const char* store,
                         std::weak_ptr<INimbCallback<DownloadInfo>> callback) override;
    // Takes fileId first and groupId second, opposite to getDownloadInfo above.
    void getHistoryDownloadInfo(const Session& session, const std::string& fileId, const std::string& groupId,
                                const std::string& historyId, bool blocks, const char* store,
                                std::weak_ptr<INimbCallback<DownloadInfo>> callback) override;
};

}  // namespace pellora
