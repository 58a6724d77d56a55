/*
 * Finds the array of records in V3 answers and appends its elements to the caller's vector. The
 * readers differ in what they accept: one throws when its member is missing, two also take a bare
 * array, and two are lenient.
 */
#include "model/FileV3Tags.h"

#include <stdexcept>

#include "model/RecordReading.h"

using namespace pellora;
using namespace pellora::reading;

void FileInfosV3::fromJsonObject(const JsonQtValue& answer, std::vector<FileInfoV3>& out) {
    const JsonQtValue files = getJsonMemberOrNull(answer, "files");
    // An absent and an explicitly null "files" are treated alike. The check comes before the
    // append, so out is unchanged when this throws.
    if (files.isNull()) {
        throw std::runtime_error("json error");
    }
    appendElements(files, out, parseRecord<FileInfoV3>);
}

void RoamingInfosV3::fromJsonObject(const JsonQtValue& answer, std::vector<RoamingInfoV3>& out) {
    const JsonQtValue roamings = unwrapLenient(answer, "roamings");
    // size() insists on an array.
    out.reserve(out.size() + roamings.size());
    appendElements(roamings, out, parseRecord<RoamingInfoV3>);
}

void RecoveryInfos::fromJsonObject(const JsonQtValue& answer, std::vector<RecoveryInfo>& out) {
    appendElements(unwrapLenient(answer, "fileinfo"), out, parseRecord<RecoveryInfo>);
}

void Permissions::fromJsonObject(const JsonQtValue& answer, std::vector<Permission>& out) {
    lenientList(answer, "permission", out);
}

namespace pellora {

// Defined inside the namespace because the header declares this class there, while the four above
// are global.
void SearchUserInfos::fromJsonObject(const JsonQtValue& answer, std::vector<SearchUserInfo>& out) {
    lenientList(answer, "users", out);
}

}  // namespace pellora
