#include "pellora/RoamingInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/DocumentV1FileTags.h"
#include "model/RecordReading.h"

namespace pellora {

RoamingInfo::RoamingInfo()
    : ctime(0), collection_time(0), file_ctime(0), size(0), is_tmp(false), deleted(false), mtime(0) {}
RoamingInfo::RoamingInfo(const RoamingInfo& other) = default;
RoamingInfo& RoamingInfo::operator=(const RoamingInfo& other) = default;
RoamingInfo::~RoamingInfo() = default;

RoamingInfo RoamingInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    RoamingInfo info;
    info.result = text(json, "result");
    const JsonQtValue roaming = unwrap(json, "roaminginfo");
    info.roamingid = requiredText(roaming, "roamingid");
    info.fileid = requiredText(roaming, "fileid");
    info.app_type = requiredText(roaming, "app_type");
    info.operation = requiredText(roaming, "operation");
    info.name = requiredText(roaming, "name");
    info.original_device_id = requiredText(roaming, "original_device_id");
    info.original_device_name = requiredText(roaming, "original_device_name");
    info.original_device_type = requiredText(roaming, "original_device_type");
    info.current_device_id = requiredText(roaming, "current_device_id");
    info.current_device_type = requiredText(roaming, "current_device_type");
    info.current_device_name = requiredText(roaming, "current_device_name");
    info.ctime = requiredInt64(roaming, "ctime");
    info.collection_time = requiredInt64(roaming, "collection_time");
    info.file_ctime = requiredInt64(roaming, "file_ctime");
    info.status = requiredText(roaming, "status");
    info.path = requiredText(roaming, "path");
    info.size = requiredInt64(roaming, "size");
    info.userid = requiredText(roaming, "userid");
    info.is_tmp = requiredInt64(roaming, "is_tmp") == 1;
    info.file_src = requiredText(roaming, "file_src");
    info.moved_to_group = text(roaming, "moved_to_group");
    info.external = text(roaming, "external");
    info.deleted = flagFromInt(roaming, "deleted");
    info.mtime = int64Or(roaming, "mtime");
    return info;
}

RoamingListInfo::RoamingListInfo() : sort_time(0) {}
RoamingListInfo::RoamingListInfo(const RoamingListInfo& other) = default;
RoamingListInfo& RoamingListInfo::operator=(const RoamingListInfo& other) = default;
RoamingListInfo::~RoamingListInfo() = default;

RoamingListInfo RoamingListInfo::fromJsonObject(const JsonQtValue& json) {
    RoamingListInfo info;
    RoamingInfos::fromJsonObject(json, info.roaminginfos);
    info.sort_time = reading::requiredInt64(json, "sort_time");
    return info;
}

}  // namespace pellora
