/*
 * Builds the request that lists a corporation's members, and holds the out-of-line definitions of
 * the interface's constructors and destructor.
 */
#include "api/dovi/DoviV3CorpApi.h"

namespace pellora {

IDoviV3CorpApi::IDoviV3CorpApi() = default;
IDoviV3CorpApi::IDoviV3CorpApi(const IDoviV3CorpApi&) = default;
IDoviV3CorpApi::~IDoviV3CorpApi() = default;

DoviV3CorpApi::DoviV3CorpApi() = default;

DoviV3CorpApi::~DoviV3CorpApi() = default;

void DoviV3CorpApi::getCorpMembers(const Session& session, const std::string& corpId,
                                   std::weak_ptr<INimbCallback<std::vector<CorpMemberInfo>>> callback) {
    // With corpId 7 the path reads /api/v3/mine/corp/7/member.
    call(&session, SignReqBuilder::kGet)
        .path("/api/v3/mine/corp")
        .segment(corpId)
        .path("/member")
        .submitRecords<CorpMemberInfo>(std::move(callback));
}

}  // namespace pellora
