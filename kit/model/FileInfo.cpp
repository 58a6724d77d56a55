/*
 * Reads a file record, either nested under "fileinfo" or standing alone, as in a list. What
 * identifies and describes the file is required, while details such as the store and the remark
 * count are lenient.
 */
#include "pellora/FileInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

FileInfo::FileInfo() : ctime(0), fsize(0), fver(0), mtime(0), remarkcount(0) {}
FileInfo::FileInfo(const FileInfo& other) = default;
FileInfo& FileInfo::operator=(const FileInfo& other) = default;
FileInfo::~FileInfo() = default;

FileInfo FileInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    FileInfo info;
    // The result is read from json before unwrapping because it sits beside "fileinfo", not inside
    // it. Every later member comes from file.
    info.result = text(json, "result");
    const JsonQtValue file = unwrap(json, "fileinfo");
    // Older answers name the digest "sha1"; presence alone decides, a null "fsha" still fails.
    info.fsha = requiredText(file, file.hasMember("fsha") ? "fsha" : "sha1");
    info.ctime = requiredInt64(file, "ctime");
    info.parent = requiredText(file, "parent");
    info.fsize = requiredInt64(file, "fsize");
    info.fver = requiredInt64(file, "fver");
    info.userid = requiredText(file, "userid");
    info.ftype = requiredText(file, "ftype");
    info.fname = requiredText(file, "fname");
    info.mtime = requiredInt64(file, "mtime");
    info.groupid = requiredText(file, "groupid");
    info.fileid = requiredText(file, "fileid");
    // From here on, apart from nothing required, a missing member does not reject the file, so
    // callers should expect empty texts.
    info.user_nickname = text(file, "user_nickname");
    info.store = text(file, "store");
    info.storeid = text(file, "storeid");
    info.remarkcount = int64Or(file, "remarkcount");
    info.b64fname = text(file, "b64fname");
    return info;
}

}  // namespace pellora
