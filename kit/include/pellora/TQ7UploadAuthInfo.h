#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// Headers the service signed for one TQ7 single upload.
class PELLORA_EXPORT TQ7UploadAuthInfo {
public:
    TQ7UploadAuthInfo();
    TQ7UploadAuthInfo(const TQ7UploadAuthInfo& other);
    TQ7UploadAuthInfo& operator=(const TQ7UploadAuthInfo& other);
    ~TQ7UploadAuthInfo();

    static TQ7UploadAuthInfo fromJsonObject(const JsonQtValue& json);

    std::string upload_url;
    std::string authorization;
    std::string bucket_name;
    std::string object_key;
    std::string date;
    std::string content_type;
    bool newfilename_in_body;  // "x-tqs-newfilename-in-body"
};

// Where to download an object of the TQ7 store.
class PELLORA_EXPORT TQ7DownloadInfo {
public:
    TQ7DownloadInfo();
    TQ7DownloadInfo(const TQ7DownloadInfo& other);
    TQ7DownloadInfo& operator=(const TQ7DownloadInfo& other);
    ~TQ7DownloadInfo();

    static TQ7DownloadInfo fromJsonObject(const JsonQtValue& json);

    std::string url;
    std::string sha1;
};

}  // namespace pellora
