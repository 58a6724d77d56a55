/*
 * Extends the shared roaming fields with the V3 extras, all read from the answer itself without
 * unwrapping.
 */
#include "pellora/RoamingInfoV3.h"

#include "model/RecordReading.h"
#include "model/RoamingInfoReading.h"

namespace pellora {

using namespace reading;

RoamingInfoV3::RoamingInfoV3() : opv(0) {}
RoamingInfoV3::RoamingInfoV3(const RoamingInfoV3& other) = default;
RoamingInfoV3& RoamingInfoV3::operator=(const RoamingInfoV3& other) = default;
RoamingInfoV3::~RoamingInfoV3() = default;

RoamingInfoV3 RoamingInfoV3::fromJsonObject(const JsonQtValue& json) {
    RoamingInfoV3 info;
    // The mandatory members are all in this call. The extras after it may be absent and then give
    // "" or 0.
    readRoamingFields(json, info);
    info.b64fname = text(json, "b64fname");
    info.file_src_type = text(json, "file_src_type");
    info.opv = int64Or(json, "opv");
    info.summary = text(json, "summary");
    info.thumbnail = text(json, "thumbnail");
    return info;
}

}  // namespace pellora
