#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/FailInfo.h"
#include "pellora/FileExtraInfo.h"
#include "pellora/FileInfo.h"
#include "pellora/FileRequestRecords.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/PreVersionInfo.h"
#include "pellora/RVDownloadInfo.h"
#include "pellora/RVUploadBlocksInfo.h"
#include "pellora/RemarkInfo.h"
#include "pellora/S3UploadAuthInfo.h"
#include "pellora/Session.h"
#include "pellora/Tq7BlockUploadInfo.h"
#include "pellora/UnivDownloadInfo.h"
#include "pellora/UnivUploadAuthInfo.h"

namespace pellora {

class FileBlockHashes;

// The document service's files: a probe, upload permissions and requests for every store, commits,
// download information for every store, listing, deleting, moving, copying and renaming, previous
// versions, remarks, paths, previews, an existence check and tips. Every method returns at once;
// the answer reaches the callback on a kit worker thread.
//
// Empty std::string values and null pointers leave their member or query value out (a non-null
// empty text is sent). Ids go into the path as one percent-encoded segment; an empty id in the path
// of a change throws NimbException before anything is sent. Id lists are sent as one text joined
// with ","; an id that holds "," throws. The id of deleteTips must be a decimal number of 64 bits.
class PELLORA_EXPORT IDoviFileApi {
public:
    virtual ~IDoviFileApi() {}

    virtual void ping(const Session& session, const char* t, std::weak_ptr<INimbCallbackVoid> callback) = 0;
    // size is sent only when greater than 0.
    virtual void getUploadPermission(const Session& session, const std::string& groupId,
                                     const std::string& parentId, long long size, const std::string& name,
                                     std::weak_ptr<INimbCallback<FileUploadPermission>> callback) = 0;
    virtual void getFileMetadata(const Session& session, const std::string& fileId,
                                 std::weak_ptr<INimbCallback<FileInfo>> callback) = 0;
    virtual void getFileExtraInfo(const Session& session, const std::string& fileId, const char* extra,
                                  std::weak_ptr<INimbCallback<FileExtraInfo>> callback) = 0;
    // Never sends request.checkname. The answer is read with request.store as the store the service
    // means when it names none.
    virtual void requestUnivUpload(const Session& session, const UnivUploadRequest& request,
                                   std::weak_ptr<INimbCallback<UnivUploadAuthInfo>> callback) = 0;
    // partNumber is sent only when greater than 0.
    virtual void requestTq7Block(const Session& session, const std::string& objectKey,
                                 const std::string& stage, const std::string& uploadId,
                                 const std::string& contentType, int partNumber,
                                 std::weak_ptr<INimbCallback<Tq7BlockUploadInfo>> callback) = 0;
    // Sends the block list of hashes; requestRVUpload sends the same request.
    virtual void requestBlockUpload(const Session& session, const std::string& groupId,
                                    const std::string& parentId, const long long& size,
                                    const std::string& name, const FileBlockHashes& hashes,
                                    std::weak_ptr<INimbCallback<RVUploadBlocksInfo>> callback) = 0;
    virtual void commitBlockedFile(const Session& session, const std::string& groupId,
                                   const std::string& parentId, const char* fileId,
                                   const BlockedCommitInfo& info,
                                   std::weak_ptr<INimbCallback<FileInfo>> callback) = 0;
    virtual void commitBlockedRoamingFile(const Session& session, const std::string& fileId,
                                          const BlockedCommitInfo& info,
                                          std::weak_ptr<INimbCallback<FileInfo>> callback) = 0;
    // The answer is read with store as the store the service means when it names none.
    virtual void getUnivDownloadInfo(const Session& session, bool blocks, const std::string& store,
                                     const std::string& fileId,
                                     std::weak_ptr<INimbCallback<UnivDownloadInfo>> callback) = 0;
    virtual void getUnivHistoryDownloadInfo(const Session& session, bool blocks, const std::string& store,
                                            const std::string& historyId,
                                            std::weak_ptr<INimbCallback<UnivDownloadInfo>> callback) = 0;
    virtual void requestRVUpload(const Session& session, const std::string& groupId,
                                 const std::string& parentId, const long long& size, const std::string& name,
                                 const FileBlockHashes& hashes,
                                 std::weak_ptr<INimbCallback<RVUploadBlocksInfo>> callback) = 0;
    virtual void commitFile(const Session& session, const std::string& groupId, const std::string& parentId,
                            const FileCommitInfo& info, std::weak_ptr<INimbCallback<FileInfo>> callback) = 0;
    virtual void commitRoamingFile(const Session& session, const std::string& fileId,
                                   const FileCommitInfo& info,
                                   std::weak_ptr<INimbCallback<FileInfo>> callback) = 0;
    virtual void listFiles(const Session& session, const std::string& fileId, const std::string& filter,
                           const long long* offset, const long long* count, std::string orderBy,
                           std::string order,
                           std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) = 0;
    virtual void deleteFiles(const Session& session, const std::string& groupId,
                             const std::vector<std::string>& fileIds,
                             std::weak_ptr<INimbCallback<std::vector<FailInfo>>> callback) = 0;
    // The target goes into the path, the target id into the body.
    virtual void moveFiles(const Session& session, const std::string& groupId,
                           const std::vector<std::string>& fileIds, const std::string& target,
                           const std::string& targetId,
                           std::weak_ptr<INimbCallback<std::vector<FailInfo>>> callback) = 0;
    virtual void copyFiles(const Session& session, const std::string& groupId, const std::string& target,
                           const std::string& targetId, const std::vector<std::string>& fileIds,
                           std::weak_ptr<INimbCallback<std::vector<FailInfo>>> callback) = 0;
    virtual void renameFile(const Session& session, const std::string& fileId, const std::string& name,
                            std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void getPreVersions(const Session& session, const std::string& fileId,
                                std::weak_ptr<INimbCallback<std::vector<PreVersionInfo>>> callback) = 0;
    virtual void getRVDownloadInfo(const Session& session, const std::string& fileId,
                                   std::weak_ptr<INimbCallback<RVDownloadInfo>> callback) = 0;
    virtual void getRVDownloadBlocksInfo(const Session& session, const std::string& fileId,
                                         std::weak_ptr<INimbCallback<RVDownloadBlocksInfo>> callback) = 0;
    virtual void getHistoryRVDownloadBlocksInfo(
        const Session& session, const std::string& historyId,
        std::weak_ptr<INimbCallback<RVDownloadBlocksInfo>> callback) = 0;
    // Delivers the address to upload to; an answer without one reaches onFailed.
    virtual void getUploadUrl(const Session& session, const std::string& groupId, const std::string& parentId,
                              const std::string& name, const long long& size,
                              std::weak_ptr<INimbCallback<std::string>> callback) = 0;
    // Sends info.key as the member "storid".
    virtual void createFile(const Session& session, const std::string& groupId, const std::string& parentId,
                            const FileCommitInfo& info, std::weak_ptr<INimbCallback<FileInfo>> callback) = 0;
    virtual void createBlockedRoamingFile(const Session& session, const BlockedFileCreateInfo& info,
                                          std::weak_ptr<INimbCallback<FileInfo>> callback) = 0;
    virtual void getS3UploadAuthInfo(const Session& session, const std::string& groupId,
                                     const std::string& parentId, const std::string& name,
                                     const long long& size, const std::string& hash,
                                     std::weak_ptr<INimbCallback<S3UploadAuthInfo>> callback) = 0;
    virtual void getS3DownloadInfo(const Session& session, const std::string& fileId,
                                   std::weak_ptr<INimbCallback<S3DownloadInfo>> callback) = 0;
    virtual void newEmptyFile(const Session& session, const std::string& groupId, const std::string& parentId,
                              const std::string& name, std::weak_ptr<INimbCallback<FileInfo>> callback) = 0;
    virtual void getFileRemarks(const Session& session, const std::string& fileId, const std::string& filter,
                                const std::string& id,
                                std::weak_ptr<INimbCallback<std::vector<RemarkInfo>>> callback) = 0;
    virtual void moveTmpRoamingFiles(const Session& session, const std::vector<std::string>& fileIds,
                                     const std::string& targetId,
                                     std::weak_ptr<INimbCallback<std::vector<FailInfo>>> callback) = 0;
    virtual void getFilePath(const Session& session, const std::string& fileId,
                             std::weak_ptr<INimbCallback<FilePath>> callback) = 0;
    // Delivers the preview's address; an answer without one reaches onFailed.
    virtual void getPreviewUrl(const Session& session, const std::string& fileId, const std::string& sid,
                               std::weak_ptr<INimbCallback<std::string>> callback) = 0;
    virtual void checkFileExistence(const Session& session, const std::string& parentId,
                                    const std::string& name, std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void deleteTips(const Session& session, const std::string& id,
                            std::weak_ptr<INimbCallback<TipsDelete>> callback) = 0;
};

}  // namespace pellora
