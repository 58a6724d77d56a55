/*
 * Reads a list of devices that arrives as an object keyed by device id, not as an array. The list
 * overload walks the members of "devs" and passes each value with its name to the single reader,
 * which cannot get the id from the value.
 */
#include "pellora/DeviceInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

DeviceInfo::DeviceInfo() : last_time(0) {}
DeviceInfo::DeviceInfo(const DeviceInfo& other) = default;
DeviceInfo& DeviceInfo::operator=(const DeviceInfo& other) = default;
DeviceInfo::~DeviceInfo() = default;

DeviceInfo DeviceInfo::fromJsonObject(const JsonQtValue& json, const std::string& deviceId) {
    using namespace reading;
    DeviceInfo info;
    info.device_id = deviceId;
    info.ip = requiredText(json, "ip");
    info.name = requiredText(json, "name");
    info.client_ver = requiredText(json, "client_ver");
    info.last_time = requiredInt64(json, "last_time");
    info.dev_type = requiredText(json, "dev_type");
    return info;
}

void DeviceInfo::fromJsonObject(const JsonQtValue& answer, std::vector<DeviceInfo>& out) {
    const JsonQtValue devices = answer["devs"];
    // A "devs" that is absent or not an object adds nothing and is no error.
    if (!devices.isObject()) {
        return;
    }
    for (auto it = devices.memberBegin(); it != devices.memberEnd(); ++it) {
        out.push_back(fromJsonObject(it.value(), it.name()));
    }
}

}  // namespace pellora
