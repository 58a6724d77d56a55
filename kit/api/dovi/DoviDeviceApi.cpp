#include "api/dovi/DoviDeviceApi.h"

namespace pellora {

DoviDeviceApi::DoviDeviceApi() = default;

DoviDeviceApi::~DoviDeviceApi() = default;

void DoviDeviceApi::getDevices(const Session& session,
                               std::weak_ptr<INimbCallback<std::vector<DeviceInfo>>> callback) {
    // The devices come as an object keyed by device id, which DeviceInfo reads itself.
    call(&session, SignReqBuilder::kGet).path("/api/devices").submitRecords<DeviceInfo>(std::move(callback));
}

void DoviDeviceApi::deleteDevice(const Session& session, const std::string& deviceId,
                                 std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, SignReqBuilder::kDelete)
        .path("/api/devices")
        .queryItemId("devid", deviceId)
        .submitVoid(std::move(callback));
}

}  // namespace pellora
