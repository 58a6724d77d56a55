#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// Temporary credentials for uploading the avatar to an S3-style store. Only ever built complete:
// there is no default constructor.
class PELLORA_EXPORT S3AuthInfo {
public:
    S3AuthInfo(const std::string& accesskey, const std::string& secretkey, const std::string& sessiontoken,
               const std::string& bucket, long long expires, const std::string& key);
    S3AuthInfo(const S3AuthInfo& other);
    S3AuthInfo& operator=(const S3AuthInfo& other);
    ~S3AuthInfo();

    // Every field is required; they come from "uptoken" when that is present and not null.
    static S3AuthInfo fromJsonObject(const JsonQtValue& json);

    std::string accesskey;
    std::string secretkey;
    std::string sessiontoken;
    std::string bucket;
    long long expires;
    std::string key;
};

}  // namespace pellora
