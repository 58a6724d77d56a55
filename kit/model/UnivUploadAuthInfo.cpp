/*
 * Keeps an upload authorisation as a store name plus the raw JSON text, which the typed getters
 * parse on demand for one store. Flags about an existing file are read beside it.
 */
#include "pellora/UnivUploadAuthInfo.h"

#include "model/RecordReading.h"
#include "model/StoreView.h"

namespace pellora {

using namespace reading;

UnivUploadAuthInfo::UnivUploadAuthInfo() : exist(false), exist_fname(false) {}
UnivUploadAuthInfo::UnivUploadAuthInfo(const UnivUploadAuthInfo& other) = default;
UnivUploadAuthInfo& UnivUploadAuthInfo::operator=(const UnivUploadAuthInfo& other) = default;
UnivUploadAuthInfo::~UnivUploadAuthInfo() = default;

UnivUploadAuthInfo UnivUploadAuthInfo::fromJsonObject(const JsonQtValue& json) {
    UnivUploadAuthInfo info;
    info.store = requiredText(json, "store");
    info.uploadinfo = json.toJsonString();
    return info;
}

UnivUploadAuthInfo UnivUploadAuthInfo::fromJsonObject(const JsonQtValue& json, const std::string& store) {
    const JsonQtValue object = getJsonMember(json, "uploadinfo");
    // This flag sits next to "uploadinfo", while the two reads below look inside it.
    const bool exist = boolOr(json, "exist");
    const bool existFname = boolOr(object, "exist_fname");
    const std::string fname = text(object, "fname");

    UnivUploadAuthInfo info;
    if (!getJsonMemberOrNull(object, "store").isNull()) {
        info = fromJsonObject(object);
    } else {
        info.store = store;
        info.uploadinfo = object.toJsonString();
    }
    // Set after the branch, because the assignment from the one-argument parser replaces the whole
    // record and would reset both flags to false.
    info.exist = exist;
    info.exist_fname = existFname;
    info.fname = fname;
    return info;
}

S3UploadAuthInfo UnivUploadAuthInfo::getS3UploadAuthInfo() const {
    return readStoreView(uploadinfo, &S3UploadAuthInfo::fromJsonObject);
}

TQ7UploadAuthInfo UnivUploadAuthInfo::getTQ7UploadAuthInfo() const {
    // Reads from "put_auth" when the stored text has it, else from the root.
    return readStoreView(uploadinfo, &TQ7UploadAuthInfo::fromJsonObject, "put_auth");
}

QiNiuUploadInfo UnivUploadAuthInfo::getQiNiuUploadInfo() const {
    return readStoreView(uploadinfo, &QiNiuUploadInfo::fromJson);
}

}  // namespace pellora
