#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/RoamingCreateInfo.h"
#include "pellora/RoamingExistFileInfo.h"
#include "pellora/RoamingInfo.h"
#include "pellora/Session.h"

namespace pellora {

// Roaming records, the service's list of recently used documents across the user's devices. Every
// method returns at once; the answer reaches the callback on a kit worker thread. Null pointers and
// empty std::string values leave their query value or member out; a non-null empty text is sent. An
// empty id in the path of a change throws NimbException before anything is sent.
class PELLORA_EXPORT IDoviRoamingApi {
public:
    virtual ~IDoviRoamingApi() {}

    virtual void getRoamingPeriod(const Session& session, const long long* sortTime, const long long* endTime,
                                  const long long* startTime, const char* appType, const long long* offset,
                                  const long long* count,
                                  std::weak_ptr<INimbCallback<RoamingListInfo>> callback) = 0;
    virtual void getFileRoamingInfo(const Session& session, const std::string& fileId,
                                    std::weak_ptr<INimbCallback<RoamingInfo>> callback) = 0;
    // The records marked as collected.
    virtual void getCollection(const Session& session, const long long* sortTime, const long long* offset,
                               const long long* count, const char* appType,
                               std::weak_ptr<INimbCallback<RoamingListInfo>> callback) = 0;
    // Delivers the new record, or the file when the service already has it.
    virtual void createRoamingInfo(const Session& session, const RoamingCreateInfo& info,
                                   std::weak_ptr<INimbCallback<RoamingExistFileInfo>> callback) = 0;
    virtual void getRoamingInfo(const Session& session, const std::string& roamingId,
                                std::weak_ptr<INimbCallback<RoamingInfo>> callback) = 0;
    // A collection other than 0 marks the record as collected; 0 leaves the mark as it is.
    virtual void updateRoamingInfo(const Session& session, const std::string& roamingId, int collection,
                                   const char* status, const char* summary,
                                   std::weak_ptr<INimbCallback<RoamingInfo>> callback) = 0;
    virtual void deleteRoamingInfo(const Session& session, const std::string& roamingId,
                                   std::weak_ptr<INimbCallbackVoid> callback) = 0;
    // Deletes the record and keeps its file.
    virtual void deleteRoamingInfoKeepFile(const Session& session, const std::string& roamingId,
                                           std::weak_ptr<INimbCallbackVoid> callback) = 0;
    // getFileRoamingInfo over the document host's whole address list.
    virtual void getFileRoamingInfoByIp(const Session& session, const std::string& fileId,
                                        std::weak_ptr<INimbCallback<RoamingInfo>> callback) = 0;
    // The record of the file at path as first opened on the device firstDeviceId.
    virtual void getRoamingInfoByPath(const Session& session, const std::string& path,
                                      const std::string& firstDeviceId,
                                      std::weak_ptr<INimbCallback<RoamingInfo>> callback) = 0;
    virtual void getRoamingInfos(const Session& session, const long long* startTime,
                                 const long long* sortTime, const long long* offset, const long long* count,
                                 const std::string& appType,
                                 std::weak_ptr<INimbCallback<std::vector<RoamingInfo>>> callback) = 0;
    // Switches roaming on or off for the session's own user.
    virtual void setRoamingSwitch(const Session& session, bool on,
                                  std::weak_ptr<INimbCallbackVoid> callback) = 0;
};

}  // namespace pellora
