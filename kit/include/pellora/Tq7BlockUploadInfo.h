#pragma once

#include <string>

namespace pellora {

class JsonQtValue;

// The signed URL and headers of one step of a TQ7 multipart upload. Built inside the library only;
// a host sees it through callbacks, so its special members are inline.
class Tq7BlockUploadInfo {
public:
    Tq7BlockUploadInfo() = default;
    Tq7BlockUploadInfo(const Tq7BlockUploadInfo& other) = default;
    Tq7BlockUploadInfo& operator=(const Tq7BlockUploadInfo& other) = default;
    ~Tq7BlockUploadInfo() = default;

    // "object_key" stands beside the required "uploadinfo" object, which holds the rest.
    static Tq7BlockUploadInfo fromJsonObject(const JsonQtValue& json);

    std::string authorization;
    std::string bucket_name;
    std::string content_type;
    std::string date;
    std::string object_key;
    std::string url;
};

}  // namespace pellora
