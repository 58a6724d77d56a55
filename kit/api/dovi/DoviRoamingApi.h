/*
 * Declares the roaming client, whose lookups deliver one record, a list record or a vector
 * depending on the method. Optional numbers are passed as pointers and strings partly as C
 * strings, so callers must keep the pointed-to values valid during the call. Callbacks are held
 * weakly and need an owner elsewhere.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviRoamingApi.h"

namespace pellora {

// The V1 roaming client. It keeps no state between calls; any thread may call it.
class DoviRoamingApi : public IDoviRoamingApi, public DoviBaseApi {
public:
    DoviRoamingApi();
    ~DoviRoamingApi() override;

    // Mind the order of the time arguments: sort, end, start. They share one type, so the compiler
    // accepts them in any order.
    void getRoamingPeriod(const Session& session, const long long* sortTime, const long long* endTime,
                          const long long* startTime, const char* appType, const long long* offset,
                          const long long* count,
                          std::weak_ptr<INimbCallback<RoamingListInfo>> callback) override;
    // Shares its request with getFileRoamingInfoByIp(); only the choice of addresses differs.
    void getFileRoamingInfo(const Session& session, const std::string& fileId,
                            std::weak_ptr<INimbCallback<RoamingInfo>> callback) override;
    void getCollection(const Session& session, const long long* sortTime, const long long* offset,
                       const long long* count, const char* appType,
                       std::weak_ptr<INimbCallback<RoamingListInfo>> callback) override;
    void createRoamingInfo(const Session& session, const RoamingCreateInfo& info,
                           std::weak_ptr<INimbCallback<RoamingExistFileInfo>> callback) override;
    void getRoamingInfo(const Session& session, const std::string& roamingId,
                        std::weak_ptr<INimbCallback<RoamingInfo>> callback) override;
    // The collection argument acts as a flag: zero does not clear an existing mark, and any other
    // value sets it.
    void updateRoamingInfo(const Session& session, const std::string& roamingId, int collection,
                           const char* status, const char* summary,
                           std::weak_ptr<INimbCallback<RoamingInfo>> callback) override;
    void deleteRoamingInfo(const Session& session, const std::string& roamingId,
                           std::weak_ptr<INimbCallbackVoid> callback) override;
    // Asks the service to remove the roaming record but not the file behind it.
    void deleteRoamingInfoKeepFile(const Session& session, const std::string& roamingId,
                                   std::weak_ptr<INimbCallbackVoid> callback) override;
    void getFileRoamingInfoByIp(const Session& session, const std::string& fileId,
                                std::weak_ptr<INimbCallback<RoamingInfo>> callback) override;
    // Both strings are needed as a pair, the path first and the device id second.
    void getRoamingInfoByPath(const Session& session, const std::string& path,
                              const std::string& firstDeviceId,
                              std::weak_ptr<INimbCallback<RoamingInfo>> callback) override;
    // Delivers a vector, whereas getRoamingPeriod() and getCollection() deliver a RoamingListInfo.
    void getRoamingInfos(const Session& session, const long long* startTime, const long long* sortTime,
                         const long long* offset, const long long* count, const std::string& appType,
                         std::weak_ptr<INimbCallback<std::vector<RoamingInfo>>> callback) override;
    void setRoamingSwitch(const Session& session, bool on,
                          std::weak_ptr<INimbCallbackVoid> callback) override;

private:
    // Common request for the two lookups by file; addresses is the only argument that the public
    // methods choose themselves.
    void getFileRoaming(const Session& session, const std::string& fileId, Addresses addresses,
                        std::weak_ptr<INimbCallback<RoamingInfo>> callback);
};

}  // namespace pellora
