#pragma once

#include <string>

#include "pellora/Export.h"
#include "pellora/QiNiuUploadInfo.h"
#include "pellora/S3UploadAuthInfo.h"
#include "pellora/TQ7UploadAuthInfo.h"

namespace pellora {

class JsonQtValue;

// The service's answer on where and how to upload: the chosen store and the store's own part of
// the answer, kept as JSON text and read by the view of that store.
class PELLORA_EXPORT UnivUploadAuthInfo {
public:
    UnivUploadAuthInfo();
    UnivUploadAuthInfo(const UnivUploadAuthInfo& other);
    UnivUploadAuthInfo& operator=(const UnivUploadAuthInfo& other);
    ~UnivUploadAuthInfo();

    // The store's object, naming the store in "store".
    static UnivUploadAuthInfo fromJsonObject(const JsonQtValue& json);
    // A whole answer with its required "uploadinfo" object; store is the caller's request, used
    // when the object names no store.
    static UnivUploadAuthInfo fromJsonObject(const JsonQtValue& json, const std::string& store);

    // The views throw NimbException (code 0) when the upload info does not hold their record.
    S3UploadAuthInfo getS3UploadAuthInfo() const;
    // Reads "put_auth" of the upload info when it has one.
    TQ7UploadAuthInfo getTQ7UploadAuthInfo() const;
    QiNiuUploadInfo getQiNiuUploadInfo() const;

    std::string store;
    bool exist;
    bool exist_fname;
    std::string fname;
    std::string uploadinfo;  // compact JSON text
};

}  // namespace pellora
