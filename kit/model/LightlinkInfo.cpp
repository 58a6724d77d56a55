/*
 * Builds a flat record of a shared link and its file from a single JSON object. Text and 64-bit
 * numbers are read straight from the top level, with no nested records and no required readers.
 */
#include "pellora/LightlinkInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

// The -1 in clicked stays only in a record that is not filled from JSON; fromJsonObject assigns
// the field again.
LightlinkInfo::LightlinkInfo() : fsize(0), mtime(0), ctime(0), clicked(-1) {}
LightlinkInfo::LightlinkInfo(const LightlinkInfo& other) = default;
LightlinkInfo& LightlinkInfo::operator=(const LightlinkInfo& other) = default;
LightlinkInfo::~LightlinkInfo() = default;

LightlinkInfo LightlinkInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    LightlinkInfo link;
    link.parent = text(json, "parent");
    link.fsize = int64Or(json, "fsize");
    link.url = text(json, "url");
    link.pic = text(json, "pic");
    link.userid = text(json, "userid");
    link.groupid = text(json, "groupid");
    link.nickname = text(json, "nickname");
    link.mtime = int64Or(json, "mtime");
    link.ctime = int64Or(json, "ctime");
    link.fname = text(json, "fname");
    link.sid = text(json, "sid");
    link.chkcode = text(json, "chkcode");
    link.fileid = text(json, "fileid");
    link.type = text(json, "type");
    // Kept as text, unlike clicked, so code that wants to count with it has to convert it first.
    link.user_count = text(json, "user_count");
    link.clicked = int64Or(json, "clicked");
    link.b64name = text(json, "b64name");
    return link;
}

}  // namespace pellora
