/*
 * Searches files across the service, files inside one group, and roaming records. The two file
 * searches differ in path but share fileSearchQuery() for their parameters, so they accept the
 * same filters, paging and ordering. Each search delivers a vector of records.
 */
#include "api/dovi/DoviSearchApi.h"

#include "model/DocumentV1FileTags.h"

namespace pellora {

IDoviSearchApi::IDoviSearchApi() = default;
IDoviSearchApi::IDoviSearchApi(const IDoviSearchApi&) = default;
IDoviSearchApi::~IDoviSearchApi() = default;

namespace {

// Expects a method whose path is already set and returns the reference so that the caller can go
// on to submit. Both callers do this within one expression and never store the reference.
ApiMethod& fileSearchQuery(ApiMethod& method, const FileSearchRequest& request) {
    return method.query("searchname", request.searchname)
        .queryJoined("exts", request.exts)
        .query("offset", request.offset)
        .query("count", request.count)
        .query("orderby", request.orderby)
        .query("order", request.order);
}

}  // namespace

DoviSearchApi::DoviSearchApi() = default;

DoviSearchApi::~DoviSearchApi() = default;

void DoviSearchApi::searchFiles(const Session& session, const FileSearchRequest& request,
                                std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) {
    fileSearchQuery(call(&session, SignReqBuilder::kGet).path("/api/files/search"), request)
        .submitRecords<FileInfos>(std::move(callback));
}

void DoviSearchApi::searchGroupFiles(const Session& session, const std::string& groupId,
                                     const FileSearchRequest& request,
                                     std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) {
    // The group goes into the path, so group "8" searches /api/groups/8/files/search; the request
    // object itself does not carry it.
    fileSearchQuery(
        call(&session, SignReqBuilder::kGet).path("/api/groups").segment(groupId).path("/files/search"),
        request)
        .submitRecords<FileInfos>(std::move(callback));
}

// Cannot use the shared helper: the search text is sent as "name" instead of "searchname", and
// there are a sort time and an app type in place of the ordering fields.
void DoviSearchApi::searchRoamingInfos(const Session& session, const RoamingSearchRequest& request,
                                       std::weak_ptr<INimbCallback<std::vector<RoamingInfo>>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path("/api/roaminginfos/search")
        .query("name", request.name)
        .queryJoined("exts", request.exts)
        .query("app_type", request.app_type)
        .query("sort_time", request.sort_time)
        .query("offset", request.offset)
        .query("count", request.count)
        .submitRecords<RoamingInfos>(std::move(callback));
}

}  // namespace pellora
