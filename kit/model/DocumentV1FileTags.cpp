/*
 * Fills the caller's vectors from lists in the document service's answers. Each reader names the
 * member that holds its array and leaves the elements to the shared list helpers, which differ in
 * how strict they are about that member.
 */
#include "model/DocumentV1FileTags.h"

#include <stdexcept>

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

using pellora::JsonQtValue;
namespace reading = pellora::reading;

void FileInfos::fromJsonObject(const JsonQtValue& answer, std::vector<pellora::FileInfo>& out) {
    for (const char* key : {"fileinfos", "fileinfo", "files"}) {
        const JsonQtValue list = pellora::getJsonMemberOrNull(answer, key);
        if (list.isNull()) {
            // A null counts as absent: with "fileinfos" null and "files" an array, the search goes
            // on and takes "files".
            continue;
        }
        if (list.isArray()) {
            reading::appendElements(list, out, reading::parseRecord<pellora::FileInfo>);
        }
        // The first member that is not null ends the search, even if it is no array. An object
        // under "fileinfo" therefore adds nothing, and "files" is not looked at.
        return;
    }
    throw std::runtime_error("json error");
}

void RoamingInfos::fromJsonObject(const JsonQtValue& answer, std::vector<pellora::RoamingInfo>& out) {
    const JsonQtValue list = pellora::getJsonArrayMember(answer, "roaminginfos");
    // Room for old and new elements together, so the append moves the existing ones at most once.
    out.reserve(out.size() + list.size());
    reading::appendElements(list, out, reading::parseRecord<pellora::RoamingInfo>);
}

void DoviUsers::fromJsonObject(const JsonQtValue& answer, std::vector<pellora::DoviUserInfo>& out) {
    reading::requiredList(answer, "users", out);
}

void UserResourceInfos::fromJsonObject(const JsonQtValue& answer, std::vector<pellora::ResourceInfo>& out) {
    reading::lenientList(answer, "resources", out);
}

void PreVersionInfos::fromJsonObject(const JsonQtValue& answer, std::vector<pellora::PreVersionInfo>& out) {
    reading::requiredList(answer, "preversions", out);
}

void FailInfos::fromJsonObject(const JsonQtValue& answer, std::vector<pellora::FailInfo>& out) {
    reading::lenientList(answer, "faillist", out);
}
