/*
 * Produces the signed upload instructions a client needs for an S3-style store: a single PUT, the
 * start of a multipart upload, and its later steps. Each one combines the base URL, bucket and
 * object key into an address and signs method, content type, date and resource with signature
 * version 2. The steps are also recorded, for a test to read back. One mutex guards the base URL
 * and the recorded steps; putAuth and stepAuth turn the results into JSON.
 */
#include "support/Tq7SigningStandIn.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QTimeZone>

#include <utility>

#include "support/StandInReplies.h"

namespace pellora::test {

using replies::qt;

QJsonObject putAuth(const TQ7UploadAuthInfo& info) {
    return QJsonObject{{"upload_url", qt(info.upload_url)},
                       {"authorization", qt(info.authorization)},
                       {"bucket_name", qt(info.bucket_name)},
                       {"object_key", qt(info.object_key)},
                       {"date", qt(info.date)},
                       {"content_type", qt(info.content_type)},
                       {"x-tqs-newfilename-in-body", false}};
}

// The address is called "url" here, where putAuth has "upload_url".
QJsonObject stepAuth(const Tq7BlockUploadInfo& step) {
    return QJsonObject{{"authorization", qt(step.authorization)}, {"bucket_name", qt(step.bucket_name)},
                       {"content_type", qt(step.content_type)},   {"date", qt(step.date)},
                       {"object_key", qt(step.object_key)},       {"url", qt(step.url)}};
}

std::string s3V2Signature(const std::string& secret, const std::string& stringToSign) {
    // Qt takes the message first and the key second, the reverse of this function's parameters.
    // The 20-byte HMAC-SHA1 becomes 28 base64 characters.
    const QByteArray mac = QMessageAuthenticationCode::hash(
        QByteArray::fromStdString(stringToSign), QByteArray::fromStdString(secret), QCryptographicHash::Sha1);
    return mac.toBase64().toStdString();
}

std::string httpDateOfNow() {
    // The C locale keeps day and month names English on any machine. 'GMT' is literal text, so the
    // time passed in must already be UTC.
    return QLocale::c()
        .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toStdString();
}

// baseUrl goes without a trailing slash, because the resource appended to it begins with one.
Tq7SigningStandIn::Tq7SigningStandIn(std::string baseUrl, std::string bucket, std::string accessKey,
                                     std::string secretKey)
    : baseUrl_(std::move(baseUrl)),
      bucket_(std::move(bucket)),
      accessKey_(std::move(accessKey)),
      secretKey_(std::move(secretKey)) {}

void Tq7SigningStandIn::setBaseUrl(const std::string& baseUrl) {
    std::lock_guard<std::mutex> guard(lock_);
    // Affects only instructions made from now on; those already handed out keep their address.
    baseUrl_ = baseUrl;
}

std::string Tq7SigningStandIn::sign(const std::string& method, const std::string& contentType,
                                    const std::string& date, const std::string& resource) const {
    // The empty second line is the place of Content-MD5, which is not used. The client must send
    // exactly this content type and date, or the store computes another signature.
    const std::string toSign = method + "\n\n" + contentType + "\n" + date + "\n" + resource;
    return "AWS " + accessKey_ + ":" + s3V2Signature(secretKey_, toSign);
}

// The same resource goes into the address and the signature. Nothing escapes objectKey, so it must
// be usable in a URL as it stands.
TQ7UploadAuthInfo Tq7SigningStandIn::singlePut(const std::string& objectKey,
                                               const std::string& contentType) const {
    std::lock_guard<std::mutex> guard(lock_);
    TQ7UploadAuthInfo info;
    const std::string resource = "/" + bucket_ + "/" + objectKey;
    info.upload_url = baseUrl_ + resource;
    // Read once and kept: a second reading for the signature could fall into the next second and
    // no longer match the date handed out.
    info.date = httpDateOfNow();
    info.authorization = sign("PUT", contentType, info.date, resource);
    info.bucket_name = bucket_;
    info.object_key = objectKey;
    info.content_type = contentType;
    info.newfilename_in_body = true;
    return info;
}

TQ7UploadAuthInfo Tq7SigningStandIn::multipartStart(const std::string& objectKey,
                                                    const std::string& contentType) const {
    std::lock_guard<std::mutex> guard(lock_);
    TQ7UploadAuthInfo info;
    const std::string resource = "/" + bucket_ + "/" + objectKey;
    info.upload_url = baseUrl_ + resource + "?uploads";
    info.date = httpDateOfNow();
    // The pinned s3rver signs a sub-resource without value as "uploads=".
    info.authorization = sign("POST", contentType, info.date, resource + "?uploads=");
    info.bucket_name = bucket_;
    info.object_key = objectKey;
    info.content_type = contentType;
    info.newfilename_in_body = false;
    return info;
}

// "uploading" gives a PUT, "abort" a DELETE, and any other stage a POST. Part 3 of upload u1 gets
// "?partNumber=3&uploadId=u1"; the other stages get "?uploadId=u1" and ignore partNumber, though
// it is still recorded.
Tq7BlockUploadInfo Tq7SigningStandIn::signStep(const std::string& objectKey, const std::string& stage,
                                               const std::string& uploadId, const std::string& contentType,
                                               int partNumber) {
    std::lock_guard<std::mutex> guard(lock_);
    // Recorded in the order of the calls, whatever the stage says.
    steps_.push_back({objectKey, stage, uploadId, contentType, partNumber});
    const std::string resource = "/" + bucket_ + "/" + objectKey;
    std::string method;
    std::string query;
    if (stage == "uploading") {
        method = "PUT";
        query = "?partNumber=" + std::to_string(partNumber) + "&uploadId=" + uploadId;
    } else {
        method = stage == "abort" ? "DELETE" : "POST";
        query = "?uploadId=" + uploadId;
    }
    Tq7BlockUploadInfo step;
    step.url = baseUrl_ + resource + query;
    step.date = httpDateOfNow();
    // The pinned s3rver leaves partNumber and uploadId out of what it signs.
    step.authorization = sign(method, contentType, step.date, resource);
    step.bucket_name = bucket_;
    step.content_type = contentType;
    step.object_key = objectKey;
    return step;
}

// Returns a copy, so a test can go through it while other threads keep signing.
std::vector<Tq7SigningStandIn::Step> Tq7SigningStandIn::steps() const {
    std::lock_guard<std::mutex> guard(lock_);
    return steps_;
}

void Tq7SigningStandIn::clearSteps() {
    std::lock_guard<std::mutex> guard(lock_);
    steps_.clear();
}

}  // namespace pellora::test
