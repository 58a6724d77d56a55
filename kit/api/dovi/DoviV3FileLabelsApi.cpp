/*
 * Lists the files that carry a label, and adds or removes labels, with one request per method.
 * Listing starts from the label's path, single changes start from the file's path, and batch
 * removal names the label in the path and the files in the body. The changes report through a
 * callback without a value.
 */
#include "api/dovi/DoviV3FileLabelsApi.h"

#include "model/FileV3Tags.h"

namespace pellora {

IDoviV3FileLabelsApi::IDoviV3FileLabelsApi() = default;
IDoviV3FileLabelsApi::IDoviV3FileLabelsApi(const IDoviV3FileLabelsApi&) = default;
IDoviV3FileLabelsApi::~IDoviV3FileLabelsApi() = default;

DoviV3FileLabelsApi::DoviV3FileLabelsApi() = default;

DoviV3FileLabelsApi::~DoviV3FileLabelsApi() = default;

// The offset and count are pointers, so null can stand for "not given", which is distinct from a
// pointer to 0.
void DoviV3FileLabelsApi::getLabelFiles(const Session& session, const std::string& labelId,
                                        const long long* offset, const long long* count,
                                        std::weak_ptr<INimbCallback<std::vector<FileInfoV3>>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path("/api/v3/labels")
        .segment(labelId)
        .path("/files")
        .query("offset", offset)
        .query("count", count)
        .submitRecords<FileInfosV3>(std::move(callback));
}

// Both ids are in the path, so the body holds just the group: file 34 and label 6 give a PUT to
// /api/v3/files/34/labels/6.
void DoviV3FileLabelsApi::addLabel(const Session& session, const std::string& fileId,
                                   const std::string& labelId, const std::string& groupId,
                                   std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, SignReqBuilder::kPut)
        .path("/api/v3/files")
        .segment(fileId)
        .path("/labels")
        .segment(labelId)
        .jsonId("groupid", groupId)
        .submitVoid(std::move(callback));
}

// Uses POST on a path ending in /batch/delete, not the DELETE verb. Unlike the single forms it
// takes no group id.
void DoviV3FileLabelsApi::removeLabelBatch(const Session& session, const std::string& labelId,
                                           const std::vector<std::string>& fileIds,
                                           std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, SignReqBuilder::kPost)
        .path("/api/v3/files/labels")
        .segment(labelId)
        .path("/batch/delete")
        .jsonIds("fileids", fileIds)
        .submitVoid(std::move(callback));
}

void DoviV3FileLabelsApi::removeLabel(const Session& session, const std::string& fileId,
                                      const std::string& labelId, const std::string& groupId,
                                      std::weak_ptr<INimbCallbackVoid> callback) {
    // Same path and body as addLabel; the verb alone decides between adding and removing. This
    // DELETE therefore carries a JSON body.
    call(&session, SignReqBuilder::kDelete)
        .path("/api/v3/files")
        .segment(fileId)
        .path("/labels")
        .segment(labelId)
        .jsonId("groupid", groupId)
        .submitVoid(std::move(callback));
}

}  // namespace pellora
