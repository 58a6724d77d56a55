/*
 * Turns folder operations into HTTP requests on the service's /api paths. Each operation starts a
 * builder with call(), adds path pieces in order, then query or body values, and ends in a submit
 * call that takes the callback. The methods return nothing, so the outcome reaches the caller
 * through that callback. Path literals begin with a slash and end without one: folder id "42" in
 * getFolderMetadata gives /api/folders/42/metadata.
 */
#include "api/dovi/DoviFolderApi.h"

#include "model/DocumentV1FileTags.h"

namespace pellora {

DoviFolderApi::DoviFolderApi() = default;

DoviFolderApi::~DoviFolderApi() = default;

// Creation goes through the group's path, unlike the other operations here, which start from
// /api/folders. The parent folder travels in the body as parentid, not in the path.
void DoviFolderApi::createFolder(const Session& session, const std::string& groupId,
                                 const std::string& parentId, const std::string& name,
                                 std::weak_ptr<INimbCallback<FileInfo>> callback) {
    call(&session, SignReqBuilder::kPost)
        .path("/api/groups")
        .segment(groupId)
        .path("/folders")
        .json("parentid", parentId)
        .json("name", name)
        .submitRecord(std::move(callback));
}

void DoviFolderApi::getFolderMetadata(const Session& session, const std::string& folderId,
                                      std::weak_ptr<INimbCallback<FileInfo>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path("/api/folders")
        .segment(folderId)
        .path("/metadata")
        .submitRecord(std::move(callback));
}

void DoviFolderApi::listFolder(const Session& session, const FolderListRequest& request,
                               std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path("/api/folders")
        .segment(request.folderid)
        .query("filter", request.filter)
        .query("offset", request.offset)
        .query("count", request.count)
        .query("orderby", request.orderby)
        .query("order", request.order)
        .submitRecords<FileInfos>(std::move(callback));
}

// The answer is one text, picked by the key msg, and not the FileInfo record of the renamed
// folder.
void DoviFolderApi::renameFolder(const Session& session, const std::string& folderId, const std::string& name,
                                 std::weak_ptr<INimbCallback<std::string>> callback) {
    call(&session, SignReqBuilder::kPut)
        .path("/api/folders")
        .segment(folderId)
        .path("/rename")
        .json("name", name)
        .submitText(std::move(callback), "msg");
}

}  // namespace pellora
