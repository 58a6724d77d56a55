#pragma once

#include <memory>
#include <vector>

#include "pellora/Export.h"
#include "pellora/INimbCallback.h"
#include "pellora/RawRoamingQuery.h"
#include "pellora/RoamingInfo.h"
#include "pellora/Session.h"

namespace pellora {

// The operation versions of the roaming records, with which a client catches up on the changes
// since the last version it knows. Every method returns at once; the answer reaches the callback on
// a kit worker thread.
class PELLORA_EXPORT IDoviOpversionApi {
public:
    IDoviOpversionApi();
    IDoviOpversionApi(const IDoviOpversionApi& other);
    IDoviOpversionApi& operator=(const IDoviOpversionApi& other) = default;
    virtual ~IDoviOpversionApi();

    // The highest version; 0 when the answer names none.
    virtual void getMaxOpversion(const Session& session,
                                 std::weak_ptr<INimbCallback<long long>> callback) = 0;
    virtual void getRawRoamingInfos(const Session& session, const RawRoamingQuery& query,
                                    std::weak_ptr<INimbCallback<std::vector<RoamingInfo>>> callback) = 0;
};

}  // namespace pellora
