#include "pellora/RoamingInfoV3.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

RoamingInfoV3::RoamingInfoV3() : opv(0) {}
RoamingInfoV3::RoamingInfoV3(const RoamingInfoV3& other) = default;
RoamingInfoV3& RoamingInfoV3::operator=(const RoamingInfoV3& other) = default;
RoamingInfoV3::~RoamingInfoV3() = default;

namespace {

// The V1 record's fields in the V1 reading order, but from the value itself.
void readRoamingFields(const JsonQtValue& json, RoamingInfo& info) {
    info.roamingid = requiredText(json, "roamingid");
    info.fileid = requiredText(json, "fileid");
    info.app_type = requiredText(json, "app_type");
    info.operation = requiredText(json, "operation");
    info.name = requiredText(json, "name");
    info.original_device_id = requiredText(json, "original_device_id");
    info.original_device_name = requiredText(json, "original_device_name");
    info.original_device_type = requiredText(json, "original_device_type");
    info.current_device_id = requiredText(json, "current_device_id");
    info.current_device_type = requiredText(json, "current_device_type");
    info.current_device_name = requiredText(json, "current_device_name");
    info.ctime = requiredInt64(json, "ctime");
    info.collection_time = requiredInt64(json, "collection_time");
    info.file_ctime = requiredInt64(json, "file_ctime");
    info.status = requiredText(json, "status");
    info.path = requiredText(json, "path");
    info.size = requiredInt64(json, "size");
    info.userid = requiredText(json, "userid");
    info.is_tmp = requiredInt64(json, "is_tmp") == 1;
    info.file_src = requiredText(json, "file_src");
    info.moved_to_group = text(json, "moved_to_group");
    info.external = text(json, "external");
    info.deleted = flagFromInt(json, "deleted");
    info.mtime = int64Or(json, "mtime");
}

}  // namespace

RoamingInfoV3 RoamingInfoV3::fromJsonObject(const JsonQtValue& json) {
    RoamingInfoV3 info;
    readRoamingFields(json, info);
    info.b64fname = text(json, "b64fname");
    info.file_src_type = text(json, "file_src_type");
    info.opv = int64Or(json, "opv");
    info.summary = text(json, "summary");
    info.thumbnail = text(json, "thumbnail");
    return info;
}

}  // namespace pellora
