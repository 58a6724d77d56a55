/*
 * Reads a saved reading position for a document: page, offsets, zoom and view. The JSON may be
 * flat or wrapped in up to three levels, and the helper enter steps into a level only if it is
 * there. Without a usable time or data, the result is a default record.
 */
#include "pellora/ReadMemoryInfo.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

ReadMemoryInfo::ReadMemoryInfo()
    : mtime(0), pageindex(0), gcp(0), edit_gcp(0), offset_x(0.0), offset_y(0.0), zoom(1.0) {}
ReadMemoryInfo::ReadMemoryInfo(const ReadMemoryInfo& other) = default;
ReadMemoryInfo& ReadMemoryInfo::operator=(const ReadMemoryInfo& other) = default;
ReadMemoryInfo::~ReadMemoryInfo() = default;

namespace {

// The member when present and not null, else the value itself.
JsonQtValue enter(const JsonQtValue& value, const char* key) {
    JsonQtValue inner = getJsonMemberOrNull(value, key);
    return inner.isNull() ? value : inner;
}

}  // namespace

ReadMemoryInfo ReadMemoryInfo::fromJsonObject(const JsonQtValue& json, const std::string& fileid) {
    const long long mtime = requiredInt64(json, "mtime");
    // A time of zero or less yields the default record, whose mtime is 0 and whose fileid is not
    // set, so callers can test mtime.
    if (mtime <= 0) {
        return ReadMemoryInfo();
    }

    // The position may sit under "value" and then "read_memory"; its view data may sit in "data".
    const JsonQtValue position = enter(enter(json, "value"), "read_memory");
    // In {"mtime":7,"pageindex":3} no level exists, so position and data are both the outer
    // object. With pageindex inside "value", "read_memory" and "data", the result is also 3.
    const JsonQtValue data = enter(position, "data");
    if (data.isNull()) {
        return ReadMemoryInfo();
    }

    ReadMemoryInfo info;
    info.fileid = fileid;
    // Comes from the outermost object, not from position.
    info.mtime = mtime;
    info.type = text(position, "type");
    info.device = text(position, "device");
    // A fallback of -1 keeps a missing page apart from page 0.
    info.pageindex = intOr(data, "pageindex", -1);
    info.gcp = int64Or(data, "gcp", -1);
    info.edit_gcp = int64Or(data, "edit_gcp", -1);
    info.offset_x = doubleOr(data, "offset_x", 0.0);
    info.offset_y = doubleOr(data, "offset_y", 0.0);
    info.zoom = doubleOr(data, "zoom", 1.0);
    info.content_type = text(data, "content_type");
    info.view_type = text(data, "view_type");
    return info;
}

}  // namespace pellora
