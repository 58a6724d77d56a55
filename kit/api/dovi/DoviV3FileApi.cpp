/*
 * Turns file operations into HTTP requests, one request per method. A method opens a chain with
 * call, adds the path parts, then query values or JSON fields, and ends with a submit step that
 * takes the weak callback; nothing is sent back through the return value. Paths run through the
 * group, except that previews and history downloads start from the file and carry the group in the
 * query. No method depends on an earlier one having run on this object.
 */
#include "api/dovi/DoviV3FileApi.h"

namespace pellora {

// These three belong to the interface, not to the client. They are defined once, here, so code
// that derives from the interface needs this source file linked in.
IDoviV3FileApi::IDoviV3FileApi() = default;
IDoviV3FileApi::IDoviV3FileApi(const IDoviV3FileApi&) = default;
IDoviV3FileApi::~IDoviV3FileApi() = default;

DoviV3FileApi::DoviV3FileApi() = default;

DoviV3FileApi::~DoviV3FileApi() = default;

// Differs from createFolder in more than the path: the parent goes through jsonParentId instead of
// json, and the submit step also receives ipStrategy(), which no other method in this class
// passes. Keep both when sharing code between the two.
void DoviV3FileApi::newEmptyFile(const Session& session, const std::string& groupId,
                                 const std::string& parentId, const std::string& name,
                                 std::weak_ptr<INimbCallback<FileInfoV3>> callback) {
    call(&session, kPost)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/files/new_empty")
        .jsonParentId("parentid", parentId)
        .json("name", name)
        .submitRecord(std::move(callback), ipStrategy());
}

void DoviV3FileApi::createFolder(const Session& session, const std::string& groupId,
                                 const std::string& parentId, const std::string& name,
                                 std::weak_ptr<INimbCallback<FileInfoV3>> callback) {
    // Unlike a new document, a folder names its parent as text.
    call(&session, kPost)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/files")
        .json("parentid", parentId)
        .json("name", name)
        .submitRecord(std::move(callback));
}

// The group in the path is where the files are now; the destination travels in the body. With
// groupId 5 and targetGroupId 9, the path is /api/v3/groups/5/files/batch/copy/ and 9 goes out as
// target_groupid. The closing slash is part of the copy, move and delete paths, but not of the
// progress path.
void DoviV3FileApi::copyFiles(const Session& session, const std::string& groupId,
                              const std::vector<std::string>& fileIds, const std::string& targetParentId,
                              const std::string& targetGroupId,
                              std::weak_ptr<INimbCallback<BatchResultV3>> callback) {
    call(&session, kPost)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/files/batch/copy/")
        .jsonIds("fileids", fileIds)
        .jsonParentId("target_parentid", targetParentId)
        .jsonId("target_groupid", targetGroupId)
        .submitRecord(std::move(callback));
}

// Fills the same body fields as copyFiles. The target group arrives as a C string, though, so a
// caller can pass null, which copyFiles with its string reference does not allow.
void DoviV3FileApi::moveFiles(const Session& session, const std::string& groupId,
                              const std::vector<std::string>& fileIds, const std::string& targetParentId,
                              const char* targetGroupId,
                              std::weak_ptr<INimbCallback<BatchResultV3>> callback) {
    call(&session, kPost)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/files/batch/move/")
        .jsonIds("fileids", fileIds)
        .jsonParentId("target_parentid", targetParentId)
        .jsonId("target_groupid", targetGroupId)
        .submitRecord(std::move(callback));
}

// Uses POST with the ids in the body, so one request and one BatchResultV3 cover the whole list.
void DoviV3FileApi::deleteFiles(const Session& session, const std::string& groupId,
                                const std::vector<std::string>& fileIds,
                                std::weak_ptr<INimbCallback<BatchResultV3>> callback) {
    call(&session, kPost)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/files/batch/delete/")
        .jsonIds("fileids", fileIds)
        .submitRecord(std::move(callback));
}

// Shares its path with getFile and is told apart by the PUT verb. The new name goes out as fname,
// whereas the creating and committing methods use name.
void DoviV3FileApi::renameFile(const Session& session, const std::string& groupId, const std::string& fileId,
                               const std::string& newName,
                               std::weak_ptr<INimbCallback<FileInfoV3>> callback) {
    call(&session, kPut)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/files")
        .segment(fileId)
        .json("fname", newName)
        .submitRecord(std::move(callback));
}

void DoviV3FileApi::getFile(const Session& session, const std::string& groupId, const std::string& fileId,
                            std::weak_ptr<INimbCallback<FileInfoV3>> callback) {
    call(&session, kGet)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/files")
        .segment(fileId)
        .submitRecord(std::move(callback));
}

// The task id is a query value, not a path part: task 31 in group 5 is asked for as
// /api/v3/groups/5/files/batch/progress with taskid=31.
void DoviV3FileApi::getBatchProgress(const Session& session, const std::string& groupId,
                                     const std::string& taskId,
                                     std::weak_ptr<INimbCallback<BatchProgress>> callback) {
    call(&session, kGet)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/files/batch/progress")
        .query("taskid", taskId)
        .submitRecord(std::move(callback));
}

void DoviV3FileApi::getPreviewUrl(const Session& session, const std::string& fileId, const char* groupId,
                                  bool recycled, std::weak_ptr<INimbCallback<std::string>> callback) {
    // The recycle value is either the text "true" or null, never "false". The answer is delivered
    // as one string instead of a record, which is why this chain ends in submitNonEmptyText with
    // the name preview_url.
    call(&session, kGet)
        .path("/api/v3/files")
        .segment(fileId)
        .path("/preview")
        .queryId("groupid", groupId)
        .query("recycle", recycled ? "true" : nullptr)
        .submitNonEmptyText(std::move(callback), "preview_url");
}

// Posts to the same path as createFolder, /api/v3/groups/{groupId}/files, so the body alone tells
// the two requests apart. A change to that path has to be made in both methods.
void DoviV3FileApi::commitFile(const Session& session, const std::string& groupId,
                               const std::string& parentId, const char* name, long long size,
                               const char* sha1, const std::vector<std::string>* parentPath,
                               const char* storeId, const char* fileId, const char* store,
                               const std::string& secureGuid,
                               std::weak_ptr<INimbCallback<FileInfoV3>> callback) {
    call(&session, kPost)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/files")
        .json("parentid", parentId)
        .json("name", name)
        .json("size", size)
        .json("sha1", sha1)
        .jsonArray("parent_path", parentPath)
        .json("storeid", storeId)
        .json("fileid", fileId)
        .json("store", store)
        .json("secure_guid", secureGuid)
        .submitRecord(std::move(callback));
}

void DoviV3FileApi::getDownloadInfo(const Session& session, const std::string& groupId,
                                    const std::string& fileId, bool blocks, const char* store,
                                    std::weak_ptr<INimbCallback<DownloadInfo>> callback) {
    // Here the flag itself is passed whether true or false, unlike the recycle flag of
    // getPreviewUrl, which is replaced by null when unset.
    call(&session, kGet)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/files")
        .segment(fileId)
        .path("/download")
        .query("isblocks", blocks)
        .query("store", store)
        .submitRecord(std::move(callback));
}

// The file id comes before the group id, the reverse of getDownloadInfo. Both are strings, so
// swapped arguments still compile: with file 34 and group 5 the path should start
// /api/v3/files/34/histories, and a swap would make it /api/v3/files/5/histories.
void DoviV3FileApi::getHistoryDownloadInfo(const Session& session, const std::string& fileId,
                                           const std::string& groupId, const std::string& historyId,
                                           bool blocks, const char* store,
                                           std::weak_ptr<INimbCallback<DownloadInfo>> callback) {
    call(&session, kGet)
        .path("/api/v3/files")
        .segment(fileId)
        .path("/histories")
        .segment(historyId)
        .path("/download")
        .query("groupid", groupId)
        .query("isblocks", blocks)
        .query("store", store)
        .submitRecord(std::move(callback));
}

}  // namespace pellora
