/*
 * Reads one stored version of a file, with its user and change data, from a flat JSON object. All
 * thirteen fields use required readers, so none of them has a fallback value chosen here.
 */
#include "pellora/PreVersionInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

PreVersionInfo::PreVersionInfo() : fsize(0), mtime(0), reason(0), isfirst(false), fver(0) {}
PreVersionInfo::PreVersionInfo(const PreVersionInfo& other) = default;
PreVersionInfo& PreVersionInfo::operator=(const PreVersionInfo& other) = default;
PreVersionInfo::~PreVersionInfo() = default;

PreVersionInfo PreVersionInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    PreVersionInfo info;
    info.id = requiredText(json, "id");
    info.fileid = requiredText(json, "fileid");
    info.groupid = requiredText(json, "groupid");
    info.userid = requiredText(json, "userid");
    info.fsize = requiredInt64(json, "fsize");
    info.mtime = requiredInt64(json, "mtime");
    info.reason = requiredInt64(json, "reason");
    // The key is "storid", while Link reads "storeid" and RVUploadBlocksInfo reads "stoid". The
    // three spellings are separate keys and cannot be swapped.
    info.storid = requiredText(json, "storid");
    info.user_nickname = requiredText(json, "user_nickname");
    info.user_pic = requiredText(json, "user_pic");
    info.isfirst = requiredBool(json, "isfirst");
    info.fsha = requiredText(json, "fsha");
    // Read as a 64-bit number here, whereas Link reads the same key with intOr.
    info.fver = requiredInt64(json, "fver");
    return info;
}

}  // namespace pellora
