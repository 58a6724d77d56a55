#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/DeviceInfo.h"
#include "pellora/Export.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/Session.h"

namespace pellora {

// The devices the user is signed in on. Every method returns at once; the answer reaches the
// callback on a kit worker thread.
class PELLORA_EXPORT IDoviDeviceApi {
public:
    virtual ~IDoviDeviceApi() {}

    virtual void getDevices(const Session& session,
                            std::weak_ptr<INimbCallback<std::vector<DeviceInfo>>> callback) = 0;
    // Signs the user out of one device. An empty device id throws NimbException before anything is
    // sent: the request would name no device.
    virtual void deleteDevice(const Session& session, const std::string& deviceId,
                              std::weak_ptr<INimbCallbackVoid> callback) = 0;
};

}  // namespace pellora
