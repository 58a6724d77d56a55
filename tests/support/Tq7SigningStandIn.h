#pragma once

#include <QJsonObject>
#include <mutex>
#include <string>
#include <vector>

#include "pellora/TQ7UploadAuthInfo.h"
#include "pellora/Tq7BlockUploadInfo.h"

namespace pellora::test {

// Signature version 2 (base64 of HMAC-SHA1 of the string to sign) with Qt's own HMAC, independent
// of the kit's signing code.
std::string s3V2Signature(const std::string& secret, const std::string& stringToSign);
// The current time as an HTTP date, made with Qt.
std::string httpDateOfNow();

// A signature as the document service hands it out: the put_auth object of an upload request's
// answer, and the uploadinfo object of a multipart step.
QJsonObject putAuth(const TQ7UploadAuthInfo& info);
QJsonObject stepAuth(const Tq7BlockUploadInfo& step);

// Plays the document service's part in TQ7 uploads through an S3-style store such as s3rver: signs
// a single PUT, the start of a multipart upload and each of its steps (path-style URLs below
// baseUrl) with the store's key pair, and records every step it was asked to sign.
class Tq7SigningStandIn {
public:
    struct Step {
        std::string objectKey;
        std::string stage;
        std::string uploadId;
        std::string contentType;
        int partNumber = 0;
    };

    Tq7SigningStandIn(std::string baseUrl, std::string bucket, std::string accessKey, std::string secretKey);

    // Later signatures point at another place (a relay in front of the same store).
    void setBaseUrl(const std::string& baseUrl);
    TQ7UploadAuthInfo singlePut(const std::string& objectKey, const std::string& contentType) const;
    TQ7UploadAuthInfo multipartStart(const std::string& objectKey, const std::string& contentType) const;
    // The step signer: "uploading" (with the part number), "complete" and "abort".
    Tq7BlockUploadInfo signStep(const std::string& objectKey, const std::string& stage,
                                const std::string& uploadId, const std::string& contentType, int partNumber);
    std::vector<Step> steps() const;
    void clearSteps();

private:
    // Path, then the signed sub-resource (query) of the step.
    std::string sign(const std::string& method, const std::string& contentType, const std::string& date,
                     const std::string& resource) const;

    mutable std::mutex lock_;
    std::string baseUrl_;
    std::string bucket_;
    std::string accessKey_;
    std::string secretKey_;
    std::vector<Step> steps_;
};

}  // namespace pellora::test
