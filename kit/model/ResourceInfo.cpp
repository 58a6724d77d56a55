/*
 * Reads a resource record from a flat JSON object in which every member is mandatory and strictly
 * typed. The first failing member ends the parse, so a returned record is complete.
 */
#include "pellora/ResourceInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

ResourceInfo::ResourceInfo() : ctime(0), mtime(0), size(0) {}
ResourceInfo::ResourceInfo(const ResourceInfo& other) = default;
ResourceInfo& ResourceInfo::operator=(const ResourceInfo& other) = default;
ResourceInfo::~ResourceInfo() = default;

ResourceInfo ResourceInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    ResourceInfo info;
    info.id = requiredText(json, "id");
    info.userid = requiredText(json, "userid");
    info.sha1 = requiredText(json, "sha1");
    info.storid = requiredText(json, "storid");
    // The constructor's zeros remain only in a default-built record: a successful parse replaces
    // all three numbers.
    info.ctime = requiredInt64(json, "ctime");
    info.mtime = requiredInt64(json, "mtime");
    info.size = requiredInt64(json, "size");
    info.type = requiredText(json, "type");
    info.name = requiredText(json, "name");
    info.store = requiredText(json, "store");
    return info;
}

}  // namespace pellora
