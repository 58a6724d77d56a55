/*
 * Declares the client for roaming records, whose requests report through a weakly held callback
 * that the caller has to keep alive.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviV3RoamingApi.h"

namespace pellora {

// The roaming-record client. It keeps no state between calls; any thread may call it.
class DoviV3RoamingApi : public DoviBaseApi, public IDoviV3RoamingApi {
public:
    DoviV3RoamingApi();
    ~DoviV3RoamingApi() override;

    void getRoamings(const Session& session, const long long* maxMtime, const long long* count,
                     const char* ext, const char* appType, const long long* starred,
                     std::weak_ptr<INimbCallback<std::vector<RoamingInfoV3>>> callback) override;
    // Selects records by file id, several in one request, whereas deleteRoaming takes the id of
    // one roaming record.
    void destroyRoamings(const Session& session, const std::vector<std::string>& fileIds,
                         std::weak_ptr<INimbCallbackVoid> callback) override;
    void deleteRoaming(const Session& session, const std::string& roamingId,
                       std::weak_ptr<INimbCallbackVoid> callback) override;
};

}  // namespace pellora
