/*
 * Parses the TQ7 data for an upload and for a download, each from a flat object. The Univ records
 * call both parsers on their stored JSON text, where a failing member turns into a NimbException.
 */
#include "pellora/TQ7UploadAuthInfo.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

TQ7UploadAuthInfo::TQ7UploadAuthInfo() : newfilename_in_body(false) {}
TQ7UploadAuthInfo::TQ7UploadAuthInfo(const TQ7UploadAuthInfo& other) = default;
TQ7UploadAuthInfo& TQ7UploadAuthInfo::operator=(const TQ7UploadAuthInfo& other) = default;
TQ7UploadAuthInfo::~TQ7UploadAuthInfo() = default;

TQ7UploadAuthInfo TQ7UploadAuthInfo::fromJsonObject(const JsonQtValue& json) {
    TQ7UploadAuthInfo info;
    info.upload_url = requiredText(json, "upload_url");
    info.authorization = requiredText(json, "authorization");
    // These two may be absent and are then "", while the url, authorization, date and content type
    // around them must be strings.
    info.bucket_name = text(json, "bucket_name");
    info.object_key = text(json, "object_key");
    info.date = requiredText(json, "date");
    info.content_type = requiredText(json, "content_type");
    // The JSON key differs from the field name, so renaming one must not touch the other. An
    // absent member gives false.
    info.newfilename_in_body = boolOr(json, "x-tqs-newfilename-in-body");
    return info;
}

TQ7DownloadInfo::TQ7DownloadInfo() = default;
TQ7DownloadInfo::TQ7DownloadInfo(const TQ7DownloadInfo& other) = default;
TQ7DownloadInfo& TQ7DownloadInfo::operator=(const TQ7DownloadInfo& other) = default;
TQ7DownloadInfo::~TQ7DownloadInfo() = default;

TQ7DownloadInfo TQ7DownloadInfo::fromJsonObject(const JsonQtValue& json) {
    TQ7DownloadInfo info;
    info.url = requiredText(json, "url");
    info.sha1 = requiredText(json, "sha1");
    return info;
}

}  // namespace pellora
