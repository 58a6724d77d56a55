/*
 * Builds a recovery record from one flat JSON object, with no wrapper to open. Most keys are
 * mandatory, so the first one that fails ends the parse and the caller gets no partly filled
 * record.
 */
#include "pellora/RecoveryInfo.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

RecoveryInfo::RecoveryInfo() : ctime(0), fsize(0), fver(0), mtime(0) {}
RecoveryInfo::RecoveryInfo(const RecoveryInfo& other) = default;
RecoveryInfo& RecoveryInfo::operator=(const RecoveryInfo& other) = default;
RecoveryInfo::~RecoveryInfo() = default;

RecoveryInfo RecoveryInfo::fromJsonObject(const JsonQtValue& json) {
    RecoveryInfo file;
    file.fsha = requiredText(json, "fsha");
    file.ctime = requiredInt64(json, "ctime");
    file.parentid = text(json, "parentid");
    file.fsize = requiredInt64(json, "fsize");
    file.fver = requiredInt64(json, "fver");
    file.ftype = requiredText(json, "ftype");
    file.fname = requiredText(json, "fname");
    file.mtime = requiredInt64(json, "mtime");
    // The three ids are read leniently: absent or null becomes "", and a number such as 42 is kept
    // as "42".
    file.groupid = text(json, "groupid");
    file.fileid = text(json, "fileid");
    return file;
}

}  // namespace pellora
