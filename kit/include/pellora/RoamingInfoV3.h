#pragma once

#include <string>

#include "pellora/Export.h"
#include "pellora/RoamingInfo.h"

namespace pellora {

class JsonQtValue;

// A roaming record of the V3 document service: the V1 record's fields plus the V3 ones.
class PELLORA_EXPORT RoamingInfoV3 : public RoamingInfo {
public:
    RoamingInfoV3();
    RoamingInfoV3(const RoamingInfoV3& other);
    RoamingInfoV3& operator=(const RoamingInfoV3& other);
    ~RoamingInfoV3() override;

    // Every field comes from the value itself: V3 answers neither wrap the record nor carry
    // "result", so that stays empty.
    static RoamingInfoV3 fromJsonObject(const JsonQtValue& json);

    std::string b64fname;
    std::string file_src_type;
    long long opv;
    std::string summary;
    std::string thumbnail;
};

}  // namespace pellora
