#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/RoamingInfoV3.h"
#include "pellora/Session.h"

namespace pellora {

// The user's roaming records, the recently used documents that follow the user from device to
// device. Every method returns at once; the answer reaches the callback on a kit worker thread.
class PELLORA_EXPORT IDoviV3RoamingApi {
public:
    IDoviV3RoamingApi();
    IDoviV3RoamingApi(const IDoviV3RoamingApi& other);
    IDoviV3RoamingApi& operator=(const IDoviV3RoamingApi& other) = default;
    virtual ~IDoviV3RoamingApi();

    // Null arguments are left out of the query.
    virtual void getRoamings(const Session& session, const long long* maxMtime, const long long* count,
                             const char* ext, const char* appType, const long long* starred,
                             std::weak_ptr<INimbCallback<std::vector<RoamingInfoV3>>> callback) = 0;
    // The file ids travel as numbers: a text that is no decimal number of 64 bits throws
    // NimbException before anything is sent.
    virtual void destroyRoamings(const Session& session, const std::vector<std::string>& fileIds,
                                 std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void deleteRoaming(const Session& session, const std::string& roamingId,
                               std::weak_ptr<INimbCallbackVoid> callback) = 0;
};

}  // namespace pellora
