/*
 * Reads an answer that describes either a roaming record or a plain file, and marks in kind which
 * one was filled.
 */
#include "pellora/RoamingExistFileInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

RoamingExistFileInfo RoamingExistFileInfo::fromJsonObject(const JsonQtValue& json) {
    RoamingExistFileInfo info;
    // A non-null "roaminginfo" wins: "fileinfo" is then not looked at. With neither present, kind
    // keeps its default.
    const JsonQtValue roaming = getJsonMemberOrNull(json, "roaminginfo");
    if (!roaming.isNull()) {
        info.roaminginfo = RoamingInfo::fromJsonObject(roaming);
        info.kind = Roaming;
        return info;
    }
    const JsonQtValue file = getJsonMemberOrNull(json, "fileinfo");
    if (!file.isNull()) {
        info.fileinfo = FileInfo::fromJsonObject(file);
        info.kind = File;
    }
    return info;
}

}  // namespace pellora
