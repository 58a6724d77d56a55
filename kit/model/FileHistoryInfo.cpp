/*
 * Reads one version from a file's history, or the list of versions under "histories". The
 * version's own data is mostly required, while the people who created and modified it are optional
 * blocks, copied into flat fields with a prefix for each role. The list overload leaves the
 * elements to the shared lenient helper.
 */
#include "pellora/FileHistoryInfo.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

FileHistoryInfo::FileHistoryInfo() : fsize(0), mtime(0), store(0), fver(0), deleted(false) {}
FileHistoryInfo::FileHistoryInfo(const FileHistoryInfo& other) = default;
FileHistoryInfo& FileHistoryInfo::operator=(const FileHistoryInfo& other) = default;
FileHistoryInfo::~FileHistoryInfo() = default;

FileHistoryInfo FileHistoryInfo::fromJsonObject(const JsonQtValue& json) {
    FileHistoryInfo history;
    // The four ids are lenient, but the name, sizes, times and digest below are not: a version
    // without them is rejected.
    history.id = text(json, "id");
    history.fileid = text(json, "fileid");
    history.groupid = text(json, "groupid");
    history.parentid = text(json, "parentid");
    history.fname = requiredText(json, "fname");
    history.fsize = requiredInt64(json, "fsize");
    history.ftype = requiredText(json, "ftype");
    history.mtime = requiredInt64(json, "mtime");
    history.store = requiredInt64(json, "store");
    history.fver = requiredInt64(json, "fver");
    history.fsha = requiredText(json, "fsha");
    history.storeid = requiredText(json, "storeid");
    history.deleted = requiredBool(json, "deleted");

    const JsonQtValue creator = getJsonMemberOrNull(json, "creator");
    // An absent or null creator leaves its four fields at their start values. One that is present
    // needs a name and an avatar, though its id may be missing.
    if (!creator.isNull()) {
        history.creator_id = text(creator, "id");
        history.creator_name = requiredText(creator, "name");
        history.creator_avatar = requiredText(creator, "avatar");
        history.creator_corpid = idText(creator, "corpid");
    }
    const JsonQtValue modifier = getJsonMemberOrNull(json, "modifier");
    if (!modifier.isNull()) {
        history.modifier_id = text(modifier, "id");
        history.modifier_name = requiredText(modifier, "name");
        history.modifier_avatar = requiredText(modifier, "avatar");
        history.modifier_corpid = idText(modifier, "corpid");
    }

    // The reason goes through the same reader as the corp ids, not through the plain text reader
    // used for the ids above.
    history.reason = idText(json, "reason");
    return history;
}

void FileHistoryInfo::fromJsonObject(const JsonQtValue& json, std::vector<FileHistoryInfo>& out) {
    lenientList(json, "histories", out);
}

}  // namespace pellora
