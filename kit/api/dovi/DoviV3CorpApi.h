#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviV3CorpApi.h"

namespace pellora {

// The corporation members client. It keeps no state between calls; any thread may call it.
class DoviV3CorpApi : public DoviBaseApi, public IDoviV3CorpApi {
public:
    DoviV3CorpApi();
    ~DoviV3CorpApi() override;

    void getCorpMembers(const Session& session, const std::string& corpId,
                        std::weak_ptr<INimbCallback<std::vector<CorpMemberInfo>>> callback) override;
};

}  // namespace pellora
