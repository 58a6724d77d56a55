/*
 * Reads operation versions: one call fetches a single number, the other a list of raw roaming
 * records selected by version.
 */
#include "api/dovi/DoviOpversionApi.h"

#include "model/DocumentV1FileTags.h"

namespace pellora {

IDoviOpversionApi::IDoviOpversionApi() = default;
IDoviOpversionApi::IDoviOpversionApi(const IDoviOpversionApi&) = default;
IDoviOpversionApi::~IDoviOpversionApi() = default;

DoviOpversionApi::DoviOpversionApi() = default;

DoviOpversionApi::~DoviOpversionApi() = default;

// The number is taken from the answer's "opversion" field as a 64-bit integer.
void DoviOpversionApi::getMaxOpversion(const Session& session,
                                       std::weak_ptr<INimbCallback<long long>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path("/api/roaminginfos/max_opversion")
        .submitInt64(std::move(callback), "opversion");
}

// The query fields are copied one for one under their own names, so a new member of
// RawRoamingQuery has no effect until a query() line is added here.
void DoviOpversionApi::getRawRoamingInfos(const Session& session, const RawRoamingQuery& query,
                                          std::weak_ptr<INimbCallback<std::vector<RoamingInfo>>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path("/api/raw_roaminginfos")
        .query("sort_opversion", query.sort_opversion)
        .query("since_opversion", query.since_opversion)
        .query("count", query.count)
        .query("app_type", query.app_type)
        .submitRecords<RoamingInfos>(std::move(callback));
}

}  // namespace pellora
