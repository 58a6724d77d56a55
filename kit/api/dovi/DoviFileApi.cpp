/*
 * Turns each file operation into a request to the document service. call() opens the request with
 * the session and the verb, path() and segment() build up its address, query() or json() add the
 * parameters, and a closing submit or send decides how the answer comes back. Operations end in a
 * submit that hands the outcome to a callback, while the Sync methods end in a send that returns
 * the record. Requests needed in more than one place are built by private methods that stop short
 * of sending, so their users choose the ending and whether to pass ipStrategy(). Nothing is kept
 * in the object between calls.
 */
#include "api/dovi/DoviFileApi.h"

#include "core/util/TextUtil.h"
#include "model/DocumentV1FileTags.h"
#include "model/DocumentV1GroupTags.h"
#include "transfer/FileBlockHashes.h"

namespace pellora {

namespace {

// The V1 service's block flag: "1" or "0".
long blocksFlag(bool blocks) {
    // A long goes to query() instead of the bool, so the flag is written as a number: true gives
    // isblocks=1 and false gives isblocks=0.
    return blocks ? 1L : 0L;
}

}  // namespace

DoviFileApi::DoviFileApi() = default;

DoviFileApi::~DoviFileApi() = default;

// The requests shared by an operation and a synchronous request.

ApiMethod DoviFileApi::univUpload(const Session& session, const UnivUploadRequest& request) {
    // The request is built in a named object because it is returned unsent. requestUnivUpload
    // submits it as it is, and requestUnivUploadSync adds one more member first, so a member added
    // here reaches both.
    ApiMethod method = call(&session, kPost);
    method.path("/api/files/upload/univ_request")
        .json("store", request.store)
        .json("groupid", request.groupid)
        .json("parentid", request.parentid)
        .json("name", request.name)
        .json("sha1", request.sha1)
        .json("size", request.size)
        .json("type", request.type)
        .json("check_exist", request.check_exist);
    // checkname is left out here on purpose of sharing: only the synchronous caller adds it, after
    // these members.
    return method;
}

// Builds the tq7 block request for both the callback and the synchronous form. Every value travels
// in the body and none in the address, so one fixed path serves all stages and parts.
ApiMethod DoviFileApi::tq7Block(const Session& session, const std::string& objectKey,
                                const std::string& stage, const std::string& uploadId,
                                const std::string& contentType, int partNumber) {
    // json() takes a pointer so that the member can be absent: partNumber 3 passes the address of
    // a 3 and sends part_number, while 0 or -1 passes null and sends none. The copy widens the int
    // to the long long that the pointer needs. It is a local, so its address must not be used
    // after this method returns.
    const long long part = partNumber;
    ApiMethod method = call(&session, kPost);
    method.path("/api/files/upload/tq7_block")
        .json("objectkey", objectKey)
        .json("stage", stage)
        .json("uploadid", uploadId)
        .json("content_type", contentType)
        .json("part_number", partNumber > 0 ? &part : nullptr);
    return method;
}

// Builds the request behind requestBlockUpload, requestRVUpload and requestBlockUploadSync, so a
// change here alters all three. getUploadUrl uses the same path, but with GET and query
// parameters, and reads a different answer.
ApiMethod DoviFileApi::blockUpload(const Session& session, const std::string& groupId,
                                   const std::string& parentId, const long long& size,
                                   const std::string& name, const FileBlockHashes& hashes) {
    ApiMethod method = call(&session, kPost);
    // The block hashes go in as one value, the one getBlockInfos() returns, and not through
    // jsonArray() or jsonObjectArray() as lists do elsewhere.
    method.path("/api/files/upload/request")
        .json("groupid", groupId)
        .json("parentid", parentId)
        .json("size", size)
        .json("name", name)
        .json("blockinfos", hashes.getBlockInfos());
    return method;
}

// Builds the commit of a roaming file for commitRoamingFile and commitRoamingFileSync. The file id
// sits in the middle of the address, so id 42 gives /api/roamingfiles/42/commit, and the verb is
// PUT where commitFile uses POST.
ApiMethod DoviFileApi::roamingCommit(const Session& session, const std::string& fileId,
                                     const FileCommitInfo& info) {
    ApiMethod method = call(&session, kPut);
    // The service reads the digest under both names.
    method.path("/api/roamingfiles")
        .segment(fileId)
        .path("/commit")
        .json("name", info.name)
        .json("size", info.size)
        .json("hash", info.sha1)
        .json("sha1", info.sha1)
        .json("key", info.key)
        .json("secure_guid", info.secure_guid);
    return method;
}

// Builds the blocked counterpart of roamingCommit. The id comes last in this address, so id 42
// gives /api/roamingfiles/blocked/42, without a trailing /commit.
ApiMethod DoviFileApi::blockedRoamingCommit(const Session& session, const std::string& fileId,
                                            const BlockedCommitInfo& info) {
    ApiMethod method = call(&session, kPut);
    method.path("/api/roamingfiles/blocked").segment(fileId);
    // The members come from the helper that commitBlockedFile also uses, which keeps the two
    // commits alike. Here nothing precedes them in the body, as the only id is already in the
    // address.
    blockedCommitMembers(method, info);
    return method;
}

// Adds the members common to both blocked commits to a request already opened by the caller. It
// takes the request by non-const reference, so callers need a named ApiMethod and cannot pass the
// temporary that call() returns. The parameter hides the call() method inside this body.
// createBlockedRoamingFile does not use this helper: it writes a similar set itself, without
// object_key, so a new member may have to be added there too.
void DoviFileApi::blockedCommitMembers(ApiMethod& call, const BlockedCommitInfo& info) {
    call.json("name", info.name)
        .json("size", info.size)
        .json("sha1", info.sha1)
        .json("store", info.store)
        .json("storid", info.storid)
        .json("file_meta", info.file_meta)
        .json("object_key", info.object_key)
        .json("secure_guid", toString(info.secure_guid))
        .jsonObjectArray("commit_metas", "commit_meta", info.commit_metas);
}

// Builds the download request for current files and for history entries, which differ only in the
// collection at the front. With collection /api/history, id 7, blocks true and store s, the
// address is /api/history/7/download with store=s and isblocks=1.
ApiMethod DoviFileApi::univDownload(const Session& session, const char* collection, const std::string& id,
                                    bool blocks, const std::string& store) {
    ApiMethod method = call(&session, kGet);
    // The order of these steps is the order of the address: collection, then id, then /download.
    // Moving segment() would send the id to another place in the path.
    method.path(collection)
        .segment(id)
        .path("/download")
        .query("store", store)
        .query("isblocks", blocksFlag(blocks));
    return method;
}

// The interface's operations, in its order.

void DoviFileApi::ping(const Session& session, const char* t, std::weak_ptr<INimbCallbackVoid> callback) {
    // The callback is the void kind, so the caller learns only whether the request succeeded and
    // gets nothing from the answer's body.
    call(&session, kGet).path("/api/ping").query("t", t).submitVoid(std::move(callback));
}

void DoviFileApi::getUploadPermission(const Session& session, const std::string& groupId,
                                      const std::string& parentId, long long size, const std::string& name,
                                      std::weak_ptr<INimbCallback<FileUploadPermission>> callback) {
    // size is a by-value parameter, so its address stays good through this whole statement, in
    // which the request is both built and submitted. A size of 2048 is sent, and 0 or a negative
    // size passes null instead. The other size parameters in this client are passed on without
    // such a test.
    call(&session, kGet)
        .path("/api/files/upload/permission")
        .query("groupid", groupId)
        .query("parentid", parentId)
        .query("size", size > 0 ? &size : nullptr)
        .query("name", name)
        .submitRecord(std::move(callback));
}

void DoviFileApi::getFileMetadata(const Session& session, const std::string& fileId,
                                  std::weak_ptr<INimbCallback<FileInfo>> callback) {
    // The record type is taken from the callback's type, here FileInfo, so submitRecord() needs no
    // template argument. ipStrategy() makes the request go over the document host's address list.
    call(&session, kGet)
        .path("/api/files")
        .segment(fileId)
        .path("/metadata")
        .submitRecord(std::move(callback), ipStrategy());
}

void DoviFileApi::getFileExtraInfo(const Session& session, const std::string& fileId, const char* extra,
                                   std::weak_ptr<INimbCallback<FileExtraInfo>> callback) {
    // The request resembles getFileMetadata with another last path part, and the extra parameter
    // is passed on as the caller gave it.
    call(&session, kGet)
        .path("/api/files")
        .segment(fileId)
        .path("/extra_info")
        .query("extra", extra)
        .submitRecord(std::move(callback), ipStrategy());
}

void DoviFileApi::requestUnivUpload(const Session& session, const UnivUploadRequest& request,
                                    std::weak_ptr<INimbCallback<UnivUploadAuthInfo>> callback) {
    // request.store is used twice: univUpload() puts it in the body, and it also goes along here
    // as the argument for the UnivUploadAuthInfo record. Both come from the same field, so the
    // record's argument matches what was asked for.
    univUpload(session, request).submitRecordArg(std::move(callback), request.store, ipStrategy());
}

void DoviFileApi::requestTq7Block(const Session& session, const std::string& objectKey,
                                  const std::string& stage, const std::string& uploadId,
                                  const std::string& contentType, int partNumber,
                                  std::weak_ptr<INimbCallback<Tq7BlockUploadInfo>> callback) {
    // The builder returns a temporary that lives until the end of this statement, which is long
    // enough because it is submitted at once.
    tq7Block(session, objectKey, stage, uploadId, contentType, partNumber)
        .submitRecord(std::move(callback), ipStrategy());
}

void DoviFileApi::requestBlockUpload(const Session& session, const std::string& groupId,
                                     const std::string& parentId, const long long& size,
                                     const std::string& name, const FileBlockHashes& hashes,
                                     std::weak_ptr<INimbCallback<RVUploadBlocksInfo>> callback) {
    // Only the ending belongs to this method. The body is blockUpload()'s, so this request and
    // requestRVUpload's stay identical.
    blockUpload(session, groupId, parentId, size, name, hashes)
        .submitRecord(std::move(callback), ipStrategy());
}

void DoviFileApi::commitBlockedFile(const Session& session, const std::string& groupId,
                                    const std::string& parentId, const char* fileId,
                                    const BlockedCommitInfo& info,
                                    std::weak_ptr<INimbCallback<FileInfo>> callback) {
    // Named, unlike in most operations, because blockedCommitMembers() needs an object it can bind
    // a reference to in the middle of building.
    ApiMethod method = call(&session, kPost);
    // This address carries the group, and the parent and file ids go in the body ahead of the
    // shared members. The roaming commit has its file id in the address instead and names neither
    // group nor parent.
    method.path("/api/groups")
        .segment(groupId)
        .path("/files_blocked")
        .json("parentid", parentId)
        .json("fileid", fileId);
    blockedCommitMembers(method, info);
    // Must come after blockedCommitMembers(), since submitting ends the building of the request.
    method.submitRecord(std::move(callback), ipStrategy());
}

void DoviFileApi::commitBlockedRoamingFile(const Session& session, const std::string& fileId,
                                           const BlockedCommitInfo& info,
                                           std::weak_ptr<INimbCallback<FileInfo>> callback) {
    // The request comes complete from blockedRoamingCommit(), which commitBlockedRoamingFileSync
    // shares. Both users pass ipStrategy().
    blockedRoamingCommit(session, fileId, info).submitRecord(std::move(callback), ipStrategy());
}

void DoviFileApi::getUnivDownloadInfo(const Session& session, bool blocks, const std::string& store,
                                      const std::string& fileId,
                                      std::weak_ptr<INimbCallback<UnivDownloadInfo>> callback) {
    // store goes both into the query and to the record as its argument, as in the upload request.
    // The literal selects current files rather than history entries.
    univDownload(session, "/api/files", fileId, blocks, store)
        .submitRecordArg(std::move(callback), store, ipStrategy());
}

void DoviFileApi::getUnivHistoryDownloadInfo(const Session& session, bool blocks, const std::string& store,
                                             const std::string& historyId,
                                             std::weak_ptr<INimbCallback<UnivDownloadInfo>> callback) {
    // The same as getUnivDownloadInfo but for the collection, so the id is looked up under
    // /api/history and has to be a history id.
    univDownload(session, "/api/history", historyId, blocks, store)
        .submitRecordArg(std::move(callback), store, ipStrategy());
}

void DoviFileApi::requestRVUpload(const Session& session, const std::string& groupId,
                                  const std::string& parentId, const long long& size, const std::string& name,
                                  const FileBlockHashes& hashes,
                                  std::weak_ptr<INimbCallback<RVUploadBlocksInfo>> callback) {
    // Sends exactly what requestBlockUpload sends, down to the record type and the address list.
    blockUpload(session, groupId, parentId, size, name, hashes)
        .submitRecord(std::move(callback), ipStrategy());
}

void DoviFileApi::commitFile(const Session& session, const std::string& groupId, const std::string& parentId,
                             const FileCommitInfo& info, std::weak_ptr<INimbCallback<FileInfo>> callback) {
    // The plain commit of a file in a group. Unlike roamingCommit(), it sends the digest only as
    // sha1, and the key goes under its own name, where createFile sends the same field as storid.
    call(&session, kPost)
        .path("/api/groups")
        .segment(groupId)
        .path("/files/commit")
        .json("parentid", parentId)
        .json("name", info.name)
        .json("size", info.size)
        .json("sha1", info.sha1)
        .json("key", info.key)
        .json("secure_guid", info.secure_guid)
        .submitRecord(std::move(callback));
}

void DoviFileApi::commitRoamingFile(const Session& session, const std::string& fileId,
                                    const FileCommitInfo& info,
                                    std::weak_ptr<INimbCallback<FileInfo>> callback) {
    // Submitted without ipStrategy(), which the blocked commit does pass. The synchronous twin
    // leaves it out as well.
    roamingCommit(session, fileId, info).submitRecord(std::move(callback));
}

void DoviFileApi::listFiles(const Session& session, const std::string& fileId, const std::string& filter,
                            const long long* offset, const long long* count, std::string orderBy,
                            std::string order, std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) {
    // The listing is read from the file's own address, with no further path part after the id.
    // offset and count are handed on as pointers, which keeps a count that was not given apart
    // from a count of 0.
    call(&session, kGet)
        .path("/api/files")
        .segment(fileId)
        .query("filter", filter)
        .query("offset", offset)
        .query("count", count)
        .query("orderby", orderBy)
        .query("order", order)
        .submitRecords<FileInfos>(std::move(callback));
}

// Deletes through a POST to a special path and not through the DELETE verb, since the ids of many
// files travel in the body. An empty fileIds is not caught here, so the request is still made.
void DoviFileApi::deleteFiles(const Session& session, const std::string& groupId,
                              const std::vector<std::string>& fileIds,
                              std::weak_ptr<INimbCallback<std::vector<FailInfo>>> callback) {
    // jsonJoined() puts all ids into the one member fileids, unlike jsonArray(). The move and copy
    // requests pass their ids in the same way.
    call(&session, kPost)
        .path("/api/groups")
        .segment(groupId)
        .path("/files_delete_v2")
        .jsonJoined("fileids", fileIds)
        .submitRecords<FailInfos>(std::move(callback));
}

void DoviFileApi::moveFiles(const Session& session, const std::string& groupId,
                            const std::vector<std::string>& fileIds, const std::string& target,
                            const std::string& targetId,
                            std::weak_ptr<INimbCallback<std::vector<FailInfo>>> callback) {
    // target becomes the last part of the address while targetId goes in the body. With groupId 5
    // and target t, the path is /api/groups/5/files/move/t.
    call(&session, kPut)
        .path("/api/groups")
        .segment(groupId)
        .path("/files/move")
        .segment(target)
        .json("targetid", targetId)
        .jsonJoined("fileids", fileIds)
        .submitRecords<FailInfos>(std::move(callback));
}

void DoviFileApi::copyFiles(const Session& session, const std::string& groupId, const std::string& target,
                            const std::string& targetId, const std::vector<std::string>& fileIds,
                            std::weak_ptr<INimbCallback<std::vector<FailInfo>>> callback) {
    // Differs from the move in the path part copy_v2 alone: the verb, the place of target and the
    // two body members are the same.
    call(&session, kPut)
        .path("/api/groups")
        .segment(groupId)
        .path("/files/copy_v2")
        .segment(target)
        .json("targetid", targetId)
        .jsonJoined("fileids", fileIds)
        .submitRecords<FailInfos>(std::move(callback));
}

void DoviFileApi::renameFile(const Session& session, const std::string& fileId, const std::string& name,
                             std::weak_ptr<INimbCallbackVoid> callback) {
    // Only the new name goes in the body. The record of the renamed file is not delivered, so a
    // caller who needs it has to ask again, for example with getFileMetadata.
    call(&session, kPut)
        .path("/api/files")
        .segment(fileId)
        .path("/rename")
        .json("name", name)
        .submitVoid(std::move(callback));
}

void DoviFileApi::getPreVersions(const Session& session, const std::string& fileId,
                                 std::weak_ptr<INimbCallback<std::vector<PreVersionInfo>>> callback) {
    // The template argument names PreVersionInfos, the type that reads the whole answer, while the
    // callback receives a plain vector of PreVersionInfo. It has to be written out because the
    // callback's type does not mention it.
    call(&session, kGet)
        .path("/api/history")
        .segment(fileId)
        .submitRecords<PreVersionInfos>(std::move(callback));
}

// Asks for the download of a whole file. The address is the one univDownload() builds for
// /api/files, but no store is sent and the record read is another.
void DoviFileApi::getRVDownloadInfo(const Session& session, const std::string& fileId,
                                    std::weak_ptr<INimbCallback<RVDownloadInfo>> callback) {
    call(&session, kGet)
        .path("/api/files")
        .segment(fileId)
        .path("/download")
        .query("isblocks", "0")
        .submitRecord(std::move(callback), ipStrategy());
}

// The block form of getRVDownloadInfo: isblocks is 1 in place of 0, and the answer is read as
// RVDownloadBlocksInfo. Flag and record type have to change together.
void DoviFileApi::getRVDownloadBlocksInfo(const Session& session, const std::string& fileId,
                                          std::weak_ptr<INimbCallback<RVDownloadBlocksInfo>> callback) {
    call(&session, kGet)
        .path("/api/files")
        .segment(fileId)
        .path("/download")
        .query("isblocks", "1")
        .submitRecord(std::move(callback), ipStrategy());
}

// The history form of getRVDownloadBlocksInfo. Besides the collection it differs in being
// submitted without ipStrategy().
void DoviFileApi::getHistoryRVDownloadBlocksInfo(
    const Session& session, const std::string& historyId,
    std::weak_ptr<INimbCallback<RVDownloadBlocksInfo>> callback) {
    call(&session, kGet)
        .path("/api/history")
        .segment(historyId)
        .path("/download")
        .query("isblocks", "1")
        .submitRecord(std::move(callback));
}

// A GET on the path that blockUpload() posts to. The parameters go in the query, no block hashes
// are sent, and size is sent even when it is 0, unlike in getUploadPermission.
void DoviFileApi::getUploadUrl(const Session& session, const std::string& groupId,
                               const std::string& parentId, const std::string& name, const long long& size,
                               std::weak_ptr<INimbCallback<std::string>> callback) {
    // The caller gets a bare string and not a record: submitNonEmptyText() takes it from the
    // answer's member upload_url.
    call(&session, kGet)
        .path("/api/files/upload/request")
        .query("groupid", groupId)
        .query("parentid", parentId)
        .query("size", size)
        .query("name", name)
        .submitNonEmptyText(std::move(callback), "upload_url", ipStrategy());
}

// Creates the file at /files, where commitFile posts to /files/commit. The two bodies are alike
// but for one name: info.key is sent here as storid.
void DoviFileApi::createFile(const Session& session, const std::string& groupId, const std::string& parentId,
                             const FileCommitInfo& info, std::weak_ptr<INimbCallback<FileInfo>> callback) {
    call(&session, kPost)
        .path("/api/groups")
        .segment(groupId)
        .path("/files")
        .json("parentid", parentId)
        .json("name", info.name)
        .json("size", info.size)
        .json("sha1", info.sha1)
        .json("storid", info.key)
        .json("secure_guid", info.secure_guid)
        .submitRecord(std::move(callback));
}

// Creates a blocked roaming file with POST on the path that blockedRoamingCommit() extends with an
// id. No id is sent, as there is no file yet to name.
void DoviFileApi::createBlockedRoamingFile(const Session& session, const BlockedFileCreateInfo& info,
                                           std::weak_ptr<INimbCallback<FileInfo>> callback) {
    // Keep these members in step with blockedCommitMembers(). They are written out because info is
    // of another type, BlockedFileCreateInfo. secure_guid goes through toString() in both places,
    // while the plain commits pass theirs directly.
    call(&session, kPost)
        .path("/api/roamingfiles/blocked")
        .json("name", info.name)
        .json("store", info.store)
        .json("size", info.size)
        .json("sha1", info.sha1)
        .json("storid", info.storid)
        .json("file_meta", info.file_meta)
        .json("secure_guid", toString(info.secure_guid))
        .jsonObjectArray("commit_metas", "commit_meta", info.commit_metas)
        .submitRecord(std::move(callback), ipStrategy());
}

// All five values go in the query of a GET, so the digest is sent as hash here and not as the sha1
// of the commit bodies. The request is submitted without ipStrategy().
void DoviFileApi::getS3UploadAuthInfo(const Session& session, const std::string& groupId,
                                      const std::string& parentId, const std::string& name,
                                      const long long& size, const std::string& hash,
                                      std::weak_ptr<INimbCallback<S3UploadAuthInfo>> callback) {
    call(&session, kGet)
        .path("/api/files/uptoken")
        .query("groupid", groupId)
        .query("parentid", parentId)
        .query("name", name)
        .query("size", size)
        .query("hash", hash)
        .submitRecord(std::move(callback));
}

// Sends the same request as getRVDownloadInfo. Only the callback's type differs, so the same kind
// of answer is read as an S3DownloadInfo.
void DoviFileApi::getS3DownloadInfo(const Session& session, const std::string& fileId,
                                    std::weak_ptr<INimbCallback<S3DownloadInfo>> callback) {
    call(&session, kGet)
        .path("/api/files")
        .segment(fileId)
        .path("/download")
        .query("isblocks", "0")
        .submitRecord(std::move(callback), ipStrategy());
}

// Needs neither size nor digest nor key from the caller, and so has its own path instead of going
// through createFile.
void DoviFileApi::newEmptyFile(const Session& session, const std::string& groupId,
                               const std::string& parentId, const std::string& name,
                               std::weak_ptr<INimbCallback<FileInfo>> callback) {
    call(&session, kPost)
        .path("/api/files/new_empty")
        .json("groupid", groupId)
        .json("parentid", parentId)
        .json("name", name)
        .submitRecord(std::move(callback), ipStrategy());
}

// filter and id are both passed on as given, including when they are empty. The answer is read
// through RemarkInfos, the list type, as in the other listings.
void DoviFileApi::getFileRemarks(const Session& session, const std::string& fileId, const std::string& filter,
                                 const std::string& id,
                                 std::weak_ptr<INimbCallback<std::vector<RemarkInfo>>> callback) {
    call(&session, kGet)
        .path("/api/files")
        .segment(fileId)
        .path("/remarks")
        .query("filter", filter)
        .query("id", id)
        .submitRecords<RemarkInfos>(std::move(callback));
}

// Like moveFiles, but the path is fixed: it names no group and no target kind, so targetId in the
// body is all that says where the files go.
void DoviFileApi::moveTmpRoamingFiles(const Session& session, const std::vector<std::string>& fileIds,
                                      const std::string& targetId,
                                      std::weak_ptr<INimbCallback<std::vector<FailInfo>>> callback) {
    call(&session, kPut)
        .path("/api/tmpgroups/roamingfiles/move")
        .json("targetid", targetId)
        .jsonJoined("fileids", fileIds)
        .submitRecords<FailInfos>(std::move(callback));
}

void DoviFileApi::getFilePath(const Session& session, const std::string& fileId,
                              std::weak_ptr<INimbCallback<FilePath>> callback) {
    // Fetches a FilePath record for the id from the file's /path address.
    call(&session, kGet).path("/api/files").segment(fileId).path("/path").submitRecord(std::move(callback));
}

// Here the file id is a query parameter and not a part of the path. The text is read from the
// member previewurl, spelled without the underscore that upload_url has.
void DoviFileApi::getPreviewUrl(const Session& session, const std::string& fileId, const std::string& sid,
                                std::weak_ptr<INimbCallback<std::string>> callback) {
    call(&session, kGet)
        .path("/api/files/preview")
        .query("fileid", fileId)
        .query("sid", sid)
        .submitNonEmptyText(std::move(callback), "previewurl");
}

// The group part of the address is the fixed word private, so parentId has to belong there. No yes
// or no value is delivered: the caller sees only the success or failure of the request.
void DoviFileApi::checkFileExistence(const Session& session, const std::string& parentId,
                                     const std::string& name, std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kGet)
        .path("/api/groups/private/files/file_existence")
        .query("parentid", parentId)
        .query("name", name)
        .submitVoid(std::move(callback));
}

// The id arrives as text but goes through numberSegment(), which is also given the name id for it,
// while the other ids use segment(). A TipsDelete record is read from the answer, although the
// verb is DELETE.
void DoviFileApi::deleteTips(const Session& session, const std::string& id,
                             std::weak_ptr<INimbCallback<TipsDelete>> callback) {
    call(&session, kDelete).path("/api/tips/files").numberSegment("id", id).submitRecord(std::move(callback));
}

// The synchronous requests.

UnivUploadAuthInfo DoviFileApi::requestUnivUploadSync(const Session& session,
                                                      const UnivUploadRequest& request) {
    ApiMethod method = univUpload(session, request);
    // Has to come between building and sending. This is why univUpload() returns the request open
    // instead of submitting it.
    method.json("checkname", request.checkname);
    // With no callback to take the record type from, the send names it as a template argument.
    // This holds for all the synchronous requests below.
    return method.sendSyncRecordArg<UnivUploadAuthInfo>(request.store, ipStrategy());
}

Tq7BlockUploadInfo DoviFileApi::requestTq7BlockSync(const Session& session, const std::string& objectkey,
                                                    const std::string& stage, const std::string& uploadid,
                                                    const std::string& content_type, int part_number) {
    // The same request as requestTq7Block, so a part_number of 0 or less is left out here too.
    return tq7Block(session, objectkey, stage, uploadid, content_type, part_number)
        .sendSyncRecord<Tq7BlockUploadInfo>(ipStrategy());
}

RVUploadBlocksInfo DoviFileApi::requestBlockUploadSync(const Session& session, const std::string& groupid,
                                                       const std::string& parentid, const long long& size,
                                                       const std::string& name,
                                                       const FileBlockHashes& hashes) {
    // Shares blockUpload() with the two callback operations, so a synchronous transfer sends the
    // same body as they do.
    return blockUpload(session, groupid, parentid, size, name, hashes)
        .sendSyncRecord<RVUploadBlocksInfo>(ipStrategy());
}

FileInfo DoviFileApi::commitRoamingFileSync(const Session& session, const std::string& fileid,
                                            const FileCommitInfo& info) {
    // No ipStrategy() is passed, just as in commitRoamingFile. The blocked commit that follows
    // does pass it.
    return roamingCommit(session, fileid, info).sendSyncRecord<FileInfo>();
}

FileInfo DoviFileApi::commitBlockedRoamingFileSync(const Session& session, const std::string& fileid,
                                                   const BlockedCommitInfo& info) {
    return blockedRoamingCommit(session, fileid, info).sendSyncRecord<FileInfo>(ipStrategy());
}

FileInfoV3 DoviFileApi::commitFileV3Sync(const Session& session, const std::string& groupid,
                                         const std::string& parentid, const char* name, long long size,
                                         const char* sha1, const char* storeid, const std::string& fileid,
                                         const char* store, const std::string& secure_guid,
                                         const std::vector<long long>& label_ids,
                                         const std::vector<std::string>& label_names,
                                         const std::vector<std::string>& parent_path) {
    // Unlike the V3 client's commit, an empty list sends no array.
    const auto unlessEmpty = [](const auto& values) { return values.empty() ? nullptr : &values; };
    // The vectors belong to the caller, and unlessEmpty() returns their addresses or null without
    // copying, so they must live until the send at the end of this statement. It takes its
    // argument by reference for that reason, as a by-value parameter would leave a dangling
    // pointer. label_ids of 3 and 8 are sent as an array, and an empty label_ids adds no member.
    return call(&session, kPost)
        .path("/api/v3/groups")
        .segment(groupid)
        .path("/files")
        .json("parentid", parentid)
        .json("name", name)
        .json("size", size)
        .json("sha1", sha1)
        .jsonArray("parent_path", unlessEmpty(parent_path))
        .json("storeid", storeid)
        .json("fileid", fileid)
        .json("store", store)
        .json("secure_guid", secure_guid)
        .jsonArray("label_ids", unlessEmpty(label_ids))
        .jsonArray("label_names", unlessEmpty(label_names))
        .sendSyncRecord<FileInfoV3>(ipStrategy());
}

// The synchronous twin of getUnivDownloadInfo, with store again going to both the query and the
// record.
UnivDownloadInfo DoviFileApi::getUnivDownloadInfoSync(const Session& session, bool isblocks,
                                                      const std::string& store, const std::string& fileid) {
    return univDownload(session, "/api/files", fileid, isblocks, store)
        .sendSyncRecordArg<UnivDownloadInfo>(store, ipStrategy());
}

UnivDownloadInfo DoviFileApi::getUnivHistoryDownloadInfoSync(const Session& session, bool isblocks,
                                                             const std::string& store,
                                                             const std::string& historyid) {
    // historyid is passed in the place of the id, and the collection literal makes it a history
    // id. With the other literal the same id would be looked up among the files.
    return univDownload(session, "/api/history", historyid, isblocks, store)
        .sendSyncRecordArg<UnivDownloadInfo>(store, ipStrategy());
}

DownloadInfo DoviFileApi::getDownloadInfoV3Sync(const Session& session, const std::string& groupid,
                                                const std::string& fileid, bool isblocks, const char* store) {
    // The V3 address names the group and the file, unlike the V1 download. isblocks is passed as
    // the bool itself, since blocksFlag() is only for the V1 form of the flag.
    return call(&session, kGet)
        .path("/api/v3/groups")
        .segment(groupid)
        .path("/files")
        .segment(fileid)
        .path("/download")
        .query("isblocks", isblocks)
        .query("store", store)
        .sendSyncRecord<DownloadInfo>(ipStrategy());
}

DownloadInfo DoviFileApi::getHistoryDownloadInfoV3Sync(const Session& session, const std::string& fileid,
                                                       const std::string& groupid,
                                                       const std::string& historyid, bool isblocks,
                                                       const char* store) {
    // For a history entry the V3 address starts from the file and then names the history id, so
    // the group moves from the path to the query. File 42 and history 7 give
    // /api/v3/files/42/histories/7/download.
    return call(&session, kGet)
        .path("/api/v3/files")
        .segment(fileid)
        .path("/histories")
        .segment(historyid)
        .path("/download")
        .query("groupid", groupid)
        .query("isblocks", isblocks)
        .query("store", store)
        .sendSyncRecord<DownloadInfo>(ipStrategy());
}

}  // namespace pellora
