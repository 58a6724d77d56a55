#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// Temporary credentials for an S3-style upload.
class PELLORA_EXPORT S3UploadAuthInfo {
public:
    S3UploadAuthInfo();
    S3UploadAuthInfo(const S3UploadAuthInfo& other);
    S3UploadAuthInfo& operator=(const S3UploadAuthInfo& other);
    ~S3UploadAuthInfo();

    // Fields come from the value's "uptoken" member when that is present and not null.
    static S3UploadAuthInfo fromJsonObject(const JsonQtValue& json);

    std::string accesskey;
    std::string secretkey;
    std::string sessiontoken;
    std::string bucket;
    long long expires;
    std::string key;
};

// Where to download an object of the S3-style store.
class PELLORA_EXPORT S3DownloadInfo {
public:
    S3DownloadInfo();
    S3DownloadInfo(const S3DownloadInfo& other);
    S3DownloadInfo& operator=(const S3DownloadInfo& other);
    ~S3DownloadInfo();

    static S3DownloadInfo fromJsonObject(const JsonQtValue& json);

    std::string url;
    std::string md5;
};

}  // namespace pellora
