/*
 * Parses the S3 credentials for an upload and the S3 data for a download. Both parsers also serve
 * as store views: the Univ records keep JSON text and run these functions over it later.
 */
#include "pellora/S3UploadAuthInfo.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

S3UploadAuthInfo::S3UploadAuthInfo() : expires(0) {}
S3UploadAuthInfo::S3UploadAuthInfo(const S3UploadAuthInfo& other) = default;
S3UploadAuthInfo& S3UploadAuthInfo::operator=(const S3UploadAuthInfo& other) = default;
S3UploadAuthInfo::~S3UploadAuthInfo() = default;

S3UploadAuthInfo S3UploadAuthInfo::fromJsonObject(const JsonQtValue& json) {
    // The fallback lets one parser handle {"uptoken": {...}} and the bare credentials alike.
    const JsonQtValue token = unwrap(json, "uptoken");
    S3UploadAuthInfo info;
    info.accesskey = requiredText(token, "accesskey");
    info.secretkey = requiredText(token, "secretkey");
    info.sessiontoken = requiredText(token, "sessiontoken");
    info.bucket = requiredText(token, "bucket");
    info.expires = requiredInt64(token, "expires");
    info.key = requiredText(token, "key");
    return info;
}

S3DownloadInfo::S3DownloadInfo() = default;
S3DownloadInfo::S3DownloadInfo(const S3DownloadInfo& other) = default;
S3DownloadInfo& S3DownloadInfo::operator=(const S3DownloadInfo& other) = default;
S3DownloadInfo::~S3DownloadInfo() = default;

// Flat and strict: both members must be strings. When called through readStoreView, a failure
// reaches the caller as a NimbException.
S3DownloadInfo S3DownloadInfo::fromJsonObject(const JsonQtValue& json) {
    S3DownloadInfo info;
    info.url = requiredText(json, "url");
    info.md5 = requiredText(json, "md5");
    return info;
}

}  // namespace pellora
