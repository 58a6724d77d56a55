#pragma once

#include <memory>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviOpversionApi.h"

namespace pellora {

// The operation-version client. It keeps no state between calls; any thread may call it.
class DoviOpversionApi : public DoviBaseApi, public IDoviOpversionApi {
public:
    DoviOpversionApi();
    ~DoviOpversionApi() override;

    void getMaxOpversion(const Session& session, std::weak_ptr<INimbCallback<long long>> callback) override;
    void getRawRoamingInfos(const Session& session, const RawRoamingQuery& query,
                            std::weak_ptr<INimbCallback<std::vector<RoamingInfo>>> callback) override;
};

}  // namespace pellora
