/*
 * Turns each recycle-bin operation into one HTTP request, built as a chain that starts with the
 * session and method and ends with a submit call matching the callback's type. The bin of the
 * session and the bin of a group have separate paths. Operations on several files send their ids
 * in a JSON body, while those on one file put the id into the path.
 */
#include "api/dovi/DoviV3RecycleApi.h"

#include "model/FileV3Tags.h"

namespace pellora {

// The interface's own members are defined here and not in its header, so any class that implements
// the interface needs this file at link time.
IDoviV3RecycleApi::IDoviV3RecycleApi() = default;
IDoviV3RecycleApi::IDoviV3RecycleApi(const IDoviV3RecycleApi&) = default;
IDoviV3RecycleApi::~IDoviV3RecycleApi() = default;

// The paths are the service's own, spelling included: "destory", and "recycle" in the singular for
// a group's bin and for one file.

DoviV3RecycleApi::DoviV3RecycleApi() = default;

DoviV3RecycleApi::~DoviV3RecycleApi() = default;

// Offset and count are pointers, passed on as they are, so the choice between a value and null
// reaches the query builder. The explicit RecoveryInfos argument tells submitRecords which list
// type to read.
void DoviV3RecycleApi::getRecycles(const Session& session, const long long* offset, const long long* count,
                                   std::weak_ptr<INimbCallback<std::vector<RecoveryInfo>>> callback) {
    call(&session, kGet)
        .path("/api/v3/recycles")
        .query("offset", offset)
        .query("count", count)
        .submitRecords<RecoveryInfos>(std::move(callback));
}

// The same path as getRecycles; only the HTTP method separates listing the bin from emptying it.
// No ids are sent, so the request covers the whole bin.
void DoviV3RecycleApi::clearRecycles(const Session& session, std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kDelete).path("/api/v3/recycles").submitVoid(std::move(callback));
}

void DoviV3RecycleApi::recoverFiles(const Session& session, const std::vector<std::string>& fileIds,
                                    std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kPost)
        .path("/api/v3/recycles/batch/recover")
        .jsonIds("fileids", fileIds)
        .submitVoid(std::move(callback));
}

// Differs from recoverFiles only in the last path word, with the same body and the same kind of
// callback, so mixing up the two paths would destroy files meant to be restored.
void DoviV3RecycleApi::destroyFiles(const Session& session, const std::vector<std::string>& fileIds,
                                    std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kPost)
        .path("/api/v3/recycles/batch/destory")
        .jsonIds("fileids", fileIds)
        .submitVoid(std::move(callback));
}

void DoviV3RecycleApi::deleteRecycledFile(const Session& session, const std::string& fileId,
                                          std::weak_ptr<INimbCallbackVoid> callback) {
    // The path is joined in call order: file id "42" gives /api/files/42/recycle. The id has to
    // stay between the two fixed parts.
    call(&session, kDelete)
        .path("/api/files")
        .segment(fileId)
        .path("/recycle")
        .submitVoid(std::move(callback));
}

void DoviV3RecycleApi::getRecycledFile(const Session& session, const std::string& fileId,
                                       std::weak_ptr<INimbCallback<FileInfo>> callback) {
    call(&session, kGet)
        .path("/api/files")
        .segment(fileId)
        .path("/recycle")
        .submitRecord(std::move(callback));
}

// The group counterpart of getRecycles, with the same paging and record type. The group id is part
// of the path, not a query value.
void DoviV3RecycleApi::getGroupRecycles(const Session& session, const std::string& groupId,
                                        const long long* offset, const long long* count,
                                        std::weak_ptr<INimbCallback<std::vector<RecoveryInfo>>> callback) {
    call(&session, kGet)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/recycles")
        .query("offset", offset)
        .query("count", count)
        .submitRecords<RecoveryInfos>(std::move(callback));
}

void DoviV3RecycleApi::clearGroupRecycle(const Session& session, const std::string& groupId,
                                         std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kDelete)
        .path("/api/v3/groups")
        .segment(groupId)
        .path("/recycle")
        .submitVoid(std::move(callback));
}

}  // namespace pellora
