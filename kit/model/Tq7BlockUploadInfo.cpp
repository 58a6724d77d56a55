/*
 * Reads the data for a block upload from an answer whose "uploadinfo" member is mandatory, though
 * the fields in it may be absent.
 */
#include "pellora/Tq7BlockUploadInfo.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

Tq7BlockUploadInfo Tq7BlockUploadInfo::fromJsonObject(const JsonQtValue& json) {
    const JsonQtValue upload = getJsonMember(json, "uploadinfo");
    Tq7BlockUploadInfo info;
    info.authorization = text(upload, "authorization");
    info.bucket_name = text(upload, "bucket_name");
    info.content_type = text(upload, "content_type");
    info.date = text(upload, "date");
    // Comes from the outer answer, unlike its neighbours, which are read from upload.
    info.object_key = text(json, "object_key");
    info.url = text(upload, "url");
    return info;
}

}  // namespace pellora
