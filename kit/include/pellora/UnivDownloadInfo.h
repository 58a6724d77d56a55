#pragma once

#include <string>

#include "pellora/Export.h"
#include "pellora/QiNiuUploadInfo.h"
#include "pellora/RVDownloadInfo.h"
#include "pellora/S3UploadAuthInfo.h"
#include "pellora/TQ7UploadAuthInfo.h"

namespace pellora {

class JsonQtValue;

// The service's answer on where to download from: the chosen store and the store's own part of
// the answer, kept as JSON text and read by the view of that store.
class PELLORA_EXPORT UnivDownloadInfo {
public:
    UnivDownloadInfo();
    UnivDownloadInfo(const UnivDownloadInfo& other);
    UnivDownloadInfo& operator=(const UnivDownloadInfo& other);
    ~UnivDownloadInfo();

    // The store's object, naming the store in "store".
    static UnivDownloadInfo fromJsonObject(const JsonQtValue& json);
    // A whole answer with its required "fileinfo" object; store is the caller's request, used
    // when the object names no store.
    static UnivDownloadInfo fromJsonObject(const JsonQtValue& json, const std::string& store);

    // The views throw NimbException (code 0) when the download info does not hold their record.
    S3DownloadInfo getS3DownloadInfo() const;
    TQ7DownloadInfo getTQ7DownloadInfo() const;
    QiNiuDownloadInfo getQiNiuDownloadInfo() const;
    RVDownloadBlocksInfo getRVDownloadLBlocksInfo() const;

    std::string store;
    std::string url;
    std::string downloadinfo;  // compact JSON text
};

// The V3 service's answer on where to download a file.
class PELLORA_EXPORT DownloadInfo {
public:
    DownloadInfo();
    DownloadInfo(const DownloadInfo& other);
    DownloadInfo& operator=(const DownloadInfo& other);
    ~DownloadInfo();

    // Fields come from the required "fileinfo" object.
    static DownloadInfo fromJsonObject(const JsonQtValue& json);

    std::string url;
    std::string sha1;
    std::string store;
};

}  // namespace pellora
