/*
 * Declares the file client, whose two halves share private request builders. The overrides deliver
 * through a callback held only by weak_ptr, so the caller has to keep the callback object alive
 * until the answer has come. The Sync methods belong to this class and not to the interface, so
 * they are reached through a DoviFileApi. Asking for an upload and committing it are separate
 * calls with nothing kept between them: the caller carries the ids, keys and digests from one to
 * the next.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/FileInfoV3.h"
#include "pellora/IDoviFileApi.h"

namespace pellora {

// The client of the document service's files. Besides the interface's operations it carries the
// synchronous requests of file transfers, which run on the calling thread, return their record and
// throw a NimbException (of any kind) for every failure, an answer that cannot be read included.
// It keeps no state between calls: any thread may call it, and a short-lived object serves as well
// as the facade's.
class DoviFileApi : public IDoviFileApi, public DoviBaseApi {
public:
    DoviFileApi();
    // The override requires a virtual destructor in a base class, so the client can be deleted
    // through a pointer to that base.
    ~DoviFileApi() override;

    // Delivers no data, only the outcome.
    void ping(const Session& session, const char* t, std::weak_ptr<INimbCallbackVoid> callback) override;
    // A size of 0 or less counts as not given, so 0 and -1 make the same request.
    void getUploadPermission(const Session& session, const std::string& groupId, const std::string& parentId,
                             long long size, const std::string& name,
                             std::weak_ptr<INimbCallback<FileUploadPermission>> callback) override;
    void getFileMetadata(const Session& session, const std::string& fileId,
                         std::weak_ptr<INimbCallback<FileInfo>> callback) override;
    // extra selects what the service returns and is passed on unchanged.
    void getFileExtraInfo(const Session& session, const std::string& fileId, const char* extra,
                          std::weak_ptr<INimbCallback<FileExtraInfo>> callback) override;
    void requestUnivUpload(const Session& session, const UnivUploadRequest& request,
                           std::weak_ptr<INimbCallback<UnivUploadAuthInfo>> callback) override;
    // A partNumber of 0 or less asks without naming a part, so numbered parts have to start at 1.
    void requestTq7Block(const Session& session, const std::string& objectKey, const std::string& stage,
                         const std::string& uploadId, const std::string& contentType, int partNumber,
                         std::weak_ptr<INimbCallback<Tq7BlockUploadInfo>> callback) override;
    // Makes the same request as requestRVUpload, and either can stand in for the other.
    void requestBlockUpload(const Session& session, const std::string& groupId, const std::string& parentId,
                            const long long& size, const std::string& name, const FileBlockHashes& hashes,
                            std::weak_ptr<INimbCallback<RVUploadBlocksInfo>> callback) override;
    // parentId and fileId go in the body and groupId in the address. The commit members come from
    // info, as for commitBlockedRoamingFile.
    void commitBlockedFile(const Session& session, const std::string& groupId, const std::string& parentId,
                           const char* fileId, const BlockedCommitInfo& info,
                           std::weak_ptr<INimbCallback<FileInfo>> callback) override;
    // Takes no group or parent, as the file id alone says which file is committed.
    void commitBlockedRoamingFile(const Session& session, const std::string& fileId,
                                  const BlockedCommitInfo& info,
                                  std::weak_ptr<INimbCallback<FileInfo>> callback) override;
    // store comes before fileId, while both are strings, so swapping them still compiles and asks
    // for the wrong file.
    void getUnivDownloadInfo(const Session& session, bool blocks, const std::string& store,
                             const std::string& fileId,
                             std::weak_ptr<INimbCallback<UnivDownloadInfo>> callback) override;
    // Needs the id of a history entry. A file's own id belongs in getUnivDownloadInfo.
    void getUnivHistoryDownloadInfo(const Session& session, bool blocks, const std::string& store,
                                    const std::string& historyId,
                                    std::weak_ptr<INimbCallback<UnivDownloadInfo>> callback) override;
    // Kept apart from requestBlockUpload in the interface only; parameters, request and record are
    // the same.
    void requestRVUpload(const Session& session, const std::string& groupId, const std::string& parentId,
                         const long long& size, const std::string& name, const FileBlockHashes& hashes,
                         std::weak_ptr<INimbCallback<RVUploadBlocksInfo>> callback) override;
    // Commits with a FileCommitInfo, which has a key but none of the block metadata of
    // BlockedCommitInfo. It does not use the document host's address list.
    void commitFile(const Session& session, const std::string& groupId, const std::string& parentId,
                    const FileCommitInfo& info, std::weak_ptr<INimbCallback<FileInfo>> callback) override;
    void commitRoamingFile(const Session& session, const std::string& fileId, const FileCommitInfo& info,
                           std::weak_ptr<INimbCallback<FileInfo>> callback) override;
    // offset and count are pointers, so a caller can leave either open and still ask for 0. What
    // they point to has to stay valid during the call.
    void listFiles(const Session& session, const std::string& fileId, const std::string& filter,
                   const long long* offset, const long long* count, std::string orderBy, std::string order,
                   std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) override;
    // One groupId goes with the whole list, and the result is a list of FailInfo.
    void deleteFiles(const Session& session, const std::string& groupId,
                     const std::vector<std::string>& fileIds,
                     std::weak_ptr<INimbCallback<std::vector<FailInfo>>> callback) override;
    // The ids come before target and targetId here, but after them in copyFiles.
    void moveFiles(const Session& session, const std::string& groupId,
                   const std::vector<std::string>& fileIds, const std::string& target,
                   const std::string& targetId,
                   std::weak_ptr<INimbCallback<std::vector<FailInfo>>> callback) override;
    // target is placed in the address and targetId in the body. Both are strings next to each
    // other, so the compiler does not notice when they are swapped.
    void copyFiles(const Session& session, const std::string& groupId, const std::string& target,
                   const std::string& targetId, const std::vector<std::string>& fileIds,
                   std::weak_ptr<INimbCallback<std::vector<FailInfo>>> callback) override;
    void renameFile(const Session& session, const std::string& fileId, const std::string& name,
                    std::weak_ptr<INimbCallbackVoid> callback) override;
    // Takes the id of the file, although the request goes to /api/history, where the download
    // operations expect a history id.
    void getPreVersions(const Session& session, const std::string& fileId,
                        std::weak_ptr<INimbCallback<std::vector<PreVersionInfo>>> callback) override;
    // Asks for the whole file and not for its blocks. getS3DownloadInfo makes the same request and
    // reads another record.
    void getRVDownloadInfo(const Session& session, const std::string& fileId,
                           std::weak_ptr<INimbCallback<RVDownloadInfo>> callback) override;
    // For the current content of a file; older entries need getHistoryRVDownloadBlocksInfo.
    void getRVDownloadBlocksInfo(const Session& session, const std::string& fileId,
                                 std::weak_ptr<INimbCallback<RVDownloadBlocksInfo>> callback) override;
    // Does not go over the document host's address list, unlike getRVDownloadBlocksInfo.
    void getHistoryRVDownloadBlocksInfo(const Session& session, const std::string& historyId,
                                        std::weak_ptr<INimbCallback<RVDownloadBlocksInfo>> callback) override;
    // Delivers the address as a plain string. Unlike requestBlockUpload, it needs no block hashes.
    void getUploadUrl(const Session& session, const std::string& groupId, const std::string& parentId,
                      const std::string& name, const long long& size,
                      std::weak_ptr<INimbCallback<std::string>> callback) override;
    // Sends info.key as the store id. To commit with the value named as a key, use commitFile.
    void createFile(const Session& session, const std::string& groupId, const std::string& parentId,
                    const FileCommitInfo& info, std::weak_ptr<INimbCallback<FileInfo>> callback) override;
    // Takes no id, since the file is new; the delivered FileInfo describes it.
    void createBlockedRoamingFile(const Session& session, const BlockedFileCreateInfo& info,
                                  std::weak_ptr<INimbCallback<FileInfo>> callback) override;
    void getS3UploadAuthInfo(const Session& session, const std::string& groupId, const std::string& parentId,
                             const std::string& name, const long long& size, const std::string& hash,
                             std::weak_ptr<INimbCallback<S3UploadAuthInfo>> callback) override;
    // Chosen over getRVDownloadInfo by the record the caller wants, not by a difference in the
    // request.
    void getS3DownloadInfo(const Session& session, const std::string& fileId,
                           std::weak_ptr<INimbCallback<S3DownloadInfo>> callback) override;
    void newEmptyFile(const Session& session, const std::string& groupId, const std::string& parentId,
                      const std::string& name, std::weak_ptr<INimbCallback<FileInfo>> callback) override;
    // filter and id are both sent even when empty.
    void getFileRemarks(const Session& session, const std::string& fileId, const std::string& filter,
                        const std::string& id,
                        std::weak_ptr<INimbCallback<std::vector<RemarkInfo>>> callback) override;
    // Has no group parameter: targetId alone gives the destination.
    void moveTmpRoamingFiles(const Session& session, const std::vector<std::string>& fileIds,
                             const std::string& targetId,
                             std::weak_ptr<INimbCallback<std::vector<FailInfo>>> callback) override;
    void getFilePath(const Session& session, const std::string& fileId,
                     std::weak_ptr<INimbCallback<FilePath>> callback) override;
    // Delivers only the address as a string, not the preview itself.
    void getPreviewUrl(const Session& session, const std::string& fileId, const std::string& sid,
                       std::weak_ptr<INimbCallback<std::string>> callback) override;
    // Looks under the private group only, so there is no group parameter. The answer comes as
    // success or failure, with no value.
    void checkFileExistence(const Session& session, const std::string& parentId, const std::string& name,
                            std::weak_ptr<INimbCallbackVoid> callback) override;
    // id is text that stands for a number, and it becomes the last part of the address.
    void deleteTips(const Session& session, const std::string& id,
                    std::weak_ptr<INimbCallback<TipsDelete>> callback) override;

    // The synchronous requests of file transfers. All but commitRoamingFileSync go over the
    // document host's address list.

    // Sends request.checkname, unlike requestUnivUpload.
    UnivUploadAuthInfo requestUnivUploadSync(const Session& session, const UnivUploadRequest& request);
    // part_number is sent only when greater than 0.
    Tq7BlockUploadInfo requestTq7BlockSync(const Session& session, const std::string& objectkey,
                                           const std::string& stage, const std::string& uploadid,
                                           const std::string& content_type, int part_number);
    // The blocking form of requestBlockUpload, with the same parameters and record.
    RVUploadBlocksInfo requestBlockUploadSync(const Session& session, const std::string& groupid,
                                              const std::string& parentid, const long long& size,
                                              const std::string& name, const FileBlockHashes& hashes);
    // Sends the same request as commitRoamingFile and returns the record that the callback would
    // receive.
    FileInfo commitRoamingFileSync(const Session& session, const std::string& fileid,
                                   const FileCommitInfo& info);
    // Sends the same request as commitBlockedRoamingFile, so a change to the blocked members
    // affects both.
    FileInfo commitBlockedRoamingFileSync(const Session& session, const std::string& fileid,
                                          const BlockedCommitInfo& info);
    // Empty vectors send no array at all.
    FileInfoV3 commitFileV3Sync(const Session& session, const std::string& groupid,
                                const std::string& parentid, const char* name, long long size,
                                const char* sha1, const char* storeid, const std::string& fileid,
                                const char* store, const std::string& secure_guid,
                                const std::vector<long long>& label_ids,
                                const std::vector<std::string>& label_names,
                                const std::vector<std::string>& parent_path);
    // store also becomes the argument of the returned record, so it should be the store that the
    // caller will download from.
    UnivDownloadInfo getUnivDownloadInfoSync(const Session& session, bool isblocks, const std::string& store,
                                             const std::string& fileid);
    // The blocking form of getUnivHistoryDownloadInfo; historyid is the id of the entry, not of
    // its file.
    UnivDownloadInfo getUnivHistoryDownloadInfoSync(const Session& session, bool isblocks,
                                                    const std::string& store, const std::string& historyid);
    // The V3 form, which needs the group as well as the file and returns a DownloadInfo, not a
    // UnivDownloadInfo.
    DownloadInfo getDownloadInfoV3Sync(const Session& session, const std::string& groupid,
                                       const std::string& fileid, bool isblocks, const char* store);
    // fileid comes before groupid here, the reverse of getDownloadInfoV3Sync. All three ids are
    // strings, so a wrong order compiles.
    DownloadInfo getHistoryDownloadInfoV3Sync(const Session& session, const std::string& fileid,
                                              const std::string& groupid, const std::string& historyid,
                                              bool isblocks, const char* store);

private:
    // The requests that an operation and a synchronous request, or two operations, share.
    ApiMethod univUpload(const Session& session, const UnivUploadRequest& request);
    // Leaves the part number out when it is 0 or less, which gives both users the same rule.
    ApiMethod tq7Block(const Session& session, const std::string& objectKey, const std::string& stage,
                       const std::string& uploadId, const std::string& contentType, int partNumber);
    // Has three users: requestBlockUpload, requestRVUpload and requestBlockUploadSync.
    ApiMethod blockUpload(const Session& session, const std::string& groupId, const std::string& parentId,
                          const long long& size, const std::string& name, const FileBlockHashes& hashes);
    // Both users finish this request without ipStrategy().
    ApiMethod roamingCommit(const Session& session, const std::string& fileId, const FileCommitInfo& info);
    // Both users finish this request with ipStrategy(), unlike roamingCommit's.
    ApiMethod blockedRoamingCommit(const Session& session, const std::string& fileId,
                                   const BlockedCommitInfo& info);
    // collection is "/api/files" or "/api/history".
    ApiMethod univDownload(const Session& session, const char* collection, const std::string& id, bool blocks,
                           const std::string& store);
    // The members a blocked commit adds after the ids.
    static void blockedCommitMembers(ApiMethod& call, const BlockedCommitInfo& info);
};

}  // namespace pellora
