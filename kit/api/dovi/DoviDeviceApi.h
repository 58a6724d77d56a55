#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviDeviceApi.h"

namespace pellora {

// The device client. It keeps no state between calls; any thread may call it.
class DoviDeviceApi : public IDoviDeviceApi, public DoviBaseApi {
public:
    DoviDeviceApi();
    ~DoviDeviceApi() override;

    void getDevices(const Session& session,
                    std::weak_ptr<INimbCallback<std::vector<DeviceInfo>>> callback) override;
    void deleteDevice(const Session& session, const std::string& deviceId,
                      std::weak_ptr<INimbCallbackVoid> callback) override;
};

}  // namespace pellora
