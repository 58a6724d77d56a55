/*
 * Reads S3 upload credentials, either wrapped in "uptoken" or given directly, into a record built
 * in one step from its six values.
 */
#include "pellora/S3AuthInfo.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

S3AuthInfo::S3AuthInfo(const std::string& accesskey, const std::string& secretkey,
                       const std::string& sessiontoken, const std::string& bucket, long long expires,
                       const std::string& key)
    : accesskey(accesskey),
      secretkey(secretkey),
      sessiontoken(sessiontoken),
      bucket(bucket),
      expires(expires),
      key(key) {}
S3AuthInfo::S3AuthInfo(const S3AuthInfo& other) = default;
S3AuthInfo& S3AuthInfo::operator=(const S3AuthInfo& other) = default;
S3AuthInfo::~S3AuthInfo() = default;

S3AuthInfo S3AuthInfo::fromJsonObject(const JsonQtValue& json) {
    const JsonQtValue token = unwrap(json, "uptoken");
    // The values are collected first because the constructor takes them all at once; a failing
    // member means no record is built. Five of the six arguments are strings, so swapping two in
    // the call below would still compile and silently mix up the credentials.
    std::string accesskey = requiredText(token, "accesskey");
    std::string secretkey = requiredText(token, "secretkey");
    std::string sessiontoken = requiredText(token, "sessiontoken");
    std::string bucket = requiredText(token, "bucket");
    const long long expires = requiredInt64(token, "expires");
    std::string key = requiredText(token, "key");
    return S3AuthInfo(accesskey, secretkey, sessiontoken, bucket, expires, key);
}

}  // namespace pellora
