/*
 * Lists roaming records and removes them, either in a batch or one at a time. Each method builds a
 * single request chain and gives the callback to its closing submit call.
 */
#include "api/dovi/DoviV3RoamingApi.h"

#include "model/FileV3Tags.h"

namespace pellora {

IDoviV3RoamingApi::IDoviV3RoamingApi() = default;
IDoviV3RoamingApi::IDoviV3RoamingApi(const IDoviV3RoamingApi&) = default;
IDoviV3RoamingApi::~IDoviV3RoamingApi() = default;

DoviV3RoamingApi::DoviV3RoamingApi() = default;

DoviV3RoamingApi::~DoviV3RoamingApi() = default;

// The query carries an upper bound on mtime and a count, with no offset. Filters are pointers, so
// a starred value of 0 remains distinct from a null one.
void DoviV3RoamingApi::getRoamings(const Session& session, const long long* maxMtime, const long long* count,
                                   const char* ext, const char* appType, const long long* starred,
                                   std::weak_ptr<INimbCallback<std::vector<RoamingInfoV3>>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path("/api/v3/roaming")
        .query("max_mtime", maxMtime)
        .query("count", count)
        .query("ext", ext)
        .query("app_type", appType)
        .query("starred", starred)
        .submitRecords<RoamingInfosV3>(std::move(callback));
}

void DoviV3RoamingApi::destroyRoamings(const Session& session, const std::vector<std::string>& fileIds,
                                       std::weak_ptr<INimbCallbackVoid> callback) {
    // The service's own spelling of the path.
    call(&session, SignReqBuilder::kPost)
        .path("/api/v3/roaming/batch/destory")
        .jsonIds("fileids", fileIds)
        .submitVoid(std::move(callback));
}

// Expects the id of the roaming record, placed in the path. destroyRoamings expects file ids in
// the body instead, so the two kinds of id must not be swapped.
void DoviV3RoamingApi::deleteRoaming(const Session& session, const std::string& roamingId,
                                     std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, SignReqBuilder::kDelete)
        .path("/api/v3/roaming")
        .segment(roamingId)
        .submitVoid(std::move(callback));
}

}  // namespace pellora
