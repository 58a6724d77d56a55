#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// One device the user signed in from.
class PELLORA_EXPORT DeviceInfo {
public:
    DeviceInfo();
    DeviceInfo(const DeviceInfo& other);
    DeviceInfo& operator=(const DeviceInfo& other);
    ~DeviceInfo();

    // The answer does not carry the id: it is the name of the device's member in "devs".
    static DeviceInfo fromJsonObject(const JsonQtValue& json, const std::string& deviceId);
    // One device per member of the object "devs", in the JSON layer's member order.
    static void fromJsonObject(const JsonQtValue& answer, std::vector<DeviceInfo>& out);

    std::string device_id;
    std::string ip;
    std::string name;
    std::string client_ver;
    long long last_time;
    std::string dev_type;
};

}  // namespace pellora
