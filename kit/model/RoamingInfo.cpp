/*
 * Parses roaming records, singly or as a list with a sort time. The field reader is kept apart
 * from the record's own parser, which first takes "result" from the answer and then opens the
 * wrapper, so that the V3 record can share the same field rules.
 */
#include "pellora/RoamingInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/DocumentV1FileTags.h"
#include "model/RecordReading.h"
#include "model/RoamingInfoReading.h"

namespace pellora {

RoamingInfo::RoamingInfo()
    : ctime(0), collection_time(0), file_ctime(0), size(0), is_tmp(false), deleted(false), mtime(0) {}
RoamingInfo::RoamingInfo(const RoamingInfo& other) = default;
RoamingInfo& RoamingInfo::operator=(const RoamingInfo& other) = default;
RoamingInfo::~RoamingInfo() = default;

// Writes into the caller's record as it goes, so a failure leaves the earlier fields set. The
// parsers pass a local record that is dropped in that case.
void readRoamingFields(const JsonQtValue& json, RoamingInfo& info) {
    using namespace reading;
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
    // Must be present as an integer: 1 gives true, 0 or 2 gives false, and an absent member fails
    // the record. The deleted flag below differs, since absent counts as 0 and so gives false.
    info.is_tmp = requiredInt64(json, "is_tmp") == 1;
    info.file_src = requiredText(json, "file_src");
    info.moved_to_group = text(json, "moved_to_group");
    info.external = text(json, "external");
    info.deleted = flagFromInt(json, "deleted");
    info.mtime = int64Or(json, "mtime");
}

RoamingInfo RoamingInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    RoamingInfo info;
    // Read from json before unwrapping, because "result" sits beside "roaminginfo" and not inside
    // it.
    info.result = text(json, "result");
    const JsonQtValue roaming = unwrap(json, "roaminginfo");
    readRoamingFields(roaming, info);
    return info;
}

RoamingListInfo::RoamingListInfo() : sort_time(0) {}
RoamingListInfo::RoamingListInfo(const RoamingListInfo& other) = default;
RoamingListInfo& RoamingListInfo::operator=(const RoamingListInfo& other) = default;
RoamingListInfo::~RoamingListInfo() = default;

RoamingListInfo RoamingListInfo::fromJsonObject(const JsonQtValue& json) {
    RoamingListInfo info;
    RoamingInfos::fromJsonObject(json, info.roaminginfos);
    // Mandatory, unlike mtime of a single record: an answer without it fails even when its list
    // was read.
    info.sort_time = reading::requiredInt64(json, "sort_time");
    return info;
}

}  // namespace pellora
