/*
 * Sends whole files to an S3-style store and fetches files from it by URL. An upload hashes the
 * file, signs the method, that hash, the date, the token and the encoded path, sends the request
 * under a retry strategy and hands back the ETag. The two download methods differ only in the
 * Expected they fill: both run through fetch, which streams the body into a part file and lets it
 * replace the target once status, length and content have passed. The order inside upload matters,
 * because the signature has to cover the very values that are then sent as headers and URL.
 */
#include "transfer/S3Api.h"

#include <cctype>
#include <memory>
#include <optional>
#include <vector>

#include "core/config/DeploymentSettings.h"
#include "core/crypto/Base64.h"
#include "core/crypto/Hex.h"
#include "core/crypto/HmacSha1.h"
#include "core/crypto/Md5Hash.h"
#include "core/json/JsonQtDocument.h"
#include "core/retry/IPStrategy.h"
#include "core/retry/IpItr.h"
#include "core/retry/RetryRequest.h"
#include "core/task/DefCancelRooter.h"
#include "core/transport/BodySink.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "core/util/FileUtil.h"
#include "core/util/LocalPath.h"
#include "core/util/TextUtil.h"
#include "core/util/TimeUtil.h"
#include "core/util/UrlUtil.h"
#include "pellora/S3UploadAuthInfo.h"
#include "transfer/CountedBody.h"
#include "transfer/PartFile.h"
#include "transfer/StoreAnswers.h"
#include "transfer/StoreRequest.h"

namespace pellora {

namespace {

// Used in the string to sign, in the header and in the body; the three must agree or the signature
// does not match the request.
constexpr const char* kContentType = "text/plain";
constexpr const char* kPartName = "s3.part";

// Upper case and '_' are refused, and so are '/', ':', '@' and '?', which could end or move the
// host part of a URL.
bool isBucketChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A bucket becomes part of the host name: only a DNS-style name keeps the URL's host what it is.
bool isHostSafeBucket(const std::string& bucket) {
    // 63 is the longest label DNS allows. The empty test comes first because front() and back()
    // need at least one character.
    if (bucket.empty() || bucket.size() > 63 || bucket.front() == '.' || bucket.back() == '.' ||
        bucket.front() == '-' || bucket.back() == '-') {
        return false;
    }
    for (const char c : bucket) {
        if (!isBucketChar(c)) {
            return false;
        }
    }
    return true;
}

// Read again for each upload, so a changed setting takes effect with the next one. The value is
// trimmed before the test, so one made of blanks counts as missing.
std::string endpointDomain() {
    const std::string endpoint = trim(DeploymentSettings::current()->value("storage/s3_endpoint"));
    if (endpoint.empty()) {
        throw NimbException("no S3 endpoint is configured");
    }
    return endpoint;
}

// The configured addresses of the endpoint, else the host's own candidates.
std::unique_ptr<IPStrategy> endpointStrategy(const std::string& url, const std::string& host) {
    std::vector<std::string> pieces;
    splitString(DeploymentSettings::current()->value("storage/s3_addresses"), ',', pieces);
    std::vector<std::string> addresses;
    // An entry that looksLikeIp turns down is skipped without an error, so one bad entry does not
    // disable the others; only when none is left does the default strategy take over.
    for (const std::string& piece : pieces) {
        const std::string address = trim(piece);
        if (looksLikeIp(address)) {
            addresses.push_back(address);
        }
    }
    if (addresses.empty()) {
        return createDefaultIpStrategy(url);
    }
    return std::make_unique<IPStrategy>(host, std::move(addresses));
}

// Content-MD5: base64 of the MD5 of the whole file.
std::string contentMd5Of(const std::string& path, IProcessCallback* progress) {
    Md5Hash md5;
    // Reading block by block keeps memory use independent of the file's size, and the last
    // argument lets a cancel stop the hashing of a large file midway.
    const bool read = readFileInChunks(
        path, S3Api::kMd5Block,
        [&md5](void*, const char* data, int length) { md5.update(data, static_cast<unsigned>(length)); },
        nullptr, [progress] { return isTransferCanceled(progress); });
    // Comes before the test of the read result, so that a cancelled read ends as "cancel" and not
    // as an unreadable file.
    throwIfTransferCanceled(progress);
    if (!read) {
        throw NimbException("cannot read the file to upload: " + path);
    }
    // The header takes base64 of the 16 raw digest bytes, 24 characters, not of the hex text.
    return base64Encode(md5.digest());
}

// The download's body, only that of a 2xx answer, straight into the part file: no more than the
// answer announces, hashed with MD5 as it arrives.
class PartFileBody : public IBodySink {
public:
    explicit PartFileBody(PartFile& part) : part_(part) {}
    bool begin(int, const std::vector<std::string>& headers) override { return count_.begin(headers); }
    size_t write(const char* data, size_t n) override {
        // Counting comes first, so a block beyond the announced length never reaches the file. A
        // block that is refused or cannot be appended is not hashed either, which keeps the MD5
        // equal to that of the bytes written.
        if (!count_.take(n) || !part_.append(data, n)) {
            return 0;
        }
        md5_.update(data, n);
        return n;
    }
    const CountedBody& count() const { return count_; }
    std::string md5Hex() const { return toHex(md5_.digest()); }

private:
    // Not owned: the part file has to outlive this body, as it does in fetch, where it is declared
    // first.
    PartFile& part_;
    CountedBody count_{CountedBody::Length::kRequired};
    Md5Hash md5_;
};

constexpr const char* kDownloadFailure = "S3 DownLoad Fail.";
constexpr const char* kSha1Mismatch = "file sha1 mismatch after download file!";
constexpr const char* kMd5Mismatch = "file md5 mismatch after download file!";

}  // namespace

// What a download's content must be before it replaces the target.
struct S3Api::Expected {
    // Checked when set: an empty or malformed SHA-1 matches nothing.
    std::optional<std::string> sha1;
    // Without a SHA-1: the MD5 the service named; "" or malformed, the answer's ETag where it is an
    // MD5, else nothing is checked.
    std::string md5;
};

S3Api::S3Api() = default;
S3Api::~S3Api() = default;

std::string S3Api::stringToSign(const std::string& method, const std::string& contentMd5,
                                const std::string& contentType, const std::string& date,
                                const std::string& securityToken, const std::string& bucket,
                                const std::string& key) {
    // The key is expected in its encoded form, the one the URL carries. With bucket "b" and key "a
    // b" the last line is "/b/a%20b".
    return method + "\n" + contentMd5 + "\n" + contentType + "\n" + date + "\n" +
           "x-amz-security-token:" + securityToken + "\n" + "/" + bucket + "/" + key;
}

std::string S3Api::encodeObjectKey(const std::string& key) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    // Works on bytes, so a space becomes %20 and a two-byte UTF-8 character becomes two escapes,
    // as in %C3%BC. '%' is escaped too: a key that is already encoded would be encoded twice,
    // "%20" turning into "%2520".
    for (const char c : key) {
        // As a plain char a byte above 0x7F may be negative, which isalnum does not accept and
        // which would index kHex out of range.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string S3Api::upload(const S3UploadAuthInfo& info, const LocalPath& path, IProcessCallback* progress) {
    // Tested before the file is hashed, so a bad name costs no reading. The message shows at most
    // 64 characters of it.
    if (!isHostSafeBucket(info.bucket)) {
        throw NimbException("the S3 bucket name is no host name: " + info.bucket.substr(0, 64));
    }
    const std::string host = info.bucket + "." + endpointDomain();
    const std::string key = encodeObjectKey(info.key);
    // The file is read here and again as the request body; if it changes in between, the body no
    // longer matches the MD5 that was signed.
    const std::string contentMd5 = contentMd5Of(path.getUtf8(), progress);
    // Taken after the hashing, which can last long for a big file, so the signed date is close to
    // the time of sending.
    const std::string date = httpDateNow();
    const std::string signature =
        base64Encode(hmacSha1(info.secretkey, stringToSign("PUT", contentMd5, kContentType, date,
                                                           info.sessiontoken, info.bucket, key)));

    Request request("S3Api::upload");
    const std::string url = "https://" + host + "/" + key;
    prepareStoreRequest(request, url, nullptr);
    // Type, date, MD5 and token repeat exactly what was signed above; changing one here alone
    // invalidates the signature.
    request.addHeader("Content-Type", kContentType)
        .addHeader("Date", date)
        .addHeader("Host", host)
        .addHeader("Content-MD5", contentMd5)
        .addHeader("Authorization", "AWS " + info.accesskey + ":" + signature)
        .addHeader("x-amz-security-token", info.sessiontoken);
    request.setPut(RequestBody(kContentType, path.getUtf8(), RequestBody::kFile));
    request.setProgressCallback(progress, true, 0, getFileSize(path));

    HttpResponse response;
    JsonQtDocument answer;
    const std::unique_ptr<IPStrategy> strategy = endpointStrategy(url, getUrlHost(url));
    executeWithRetry(response, request, *strategy, &DefCancelRooter::instance(), answer);
    // The commit names the object by its ETag: an empty one would commit nothing.
    const auto etag = findAnswerHeader(response.getHeaders(), "ETag");
    // A missing header and an empty pair of quotes both end up as "", so one test covers them.
    const std::string value = etag ? unquoteEtag(*etag) : std::string();
    if (value.empty()) {
        throw NimbException("S3 upload: the answer has no ETag", response.getStatus());
    }
    return value;
}

bool S3Api::download(const std::string& url, const std::string& localPath, IProcessCallback* progress,
                     const std::string& md5) {
    Expected expected;
    // sha1 stays unset, which sends fetch down the MD5 branch.
    expected.md5 = md5;
    return fetch(url, localPath, progress, expected);
}

bool S3Api::downloadWithSha1(const std::string& url, const std::string& localPath, IProcessCallback* progress,
                             const std::string& sha1) {
    Expected expected;
    // Assigning sets the optional even when the text is empty, so an empty SHA-1 makes the
    // download fail instead of switching the check off.
    expected.sha1 = sha1;
    return fetch(url, localPath, progress, expected);
}

bool S3Api::fetch(const std::string& url, const std::string& localPath, IProcessCallback* progress,
                  const Expected& expected) {
    PartFile part(localPath, kPartName);
    // The request below names no range, so its body starts at byte 0 and must not follow bytes of
    // an earlier try.
    part.restart();
    try {
        Request request("S3Api::download");
        prepareStoreRequest(request, url, nullptr);
        request.setGet();
        request.setProgressCallback(progress, false, 0, 0);
        PartFileBody body(part);
        const HttpResponse response = request.performToSink(body);
        // Asked before status and length: a cancelled transfer usually has a short body and would
        // otherwise be reported as a failed download.
        if (isTransferCanceled(progress)) {
            part.discard();
            return false;
        }
        if (!response.isSuccess()) {
            throw NimbException(kDownloadFailure, response.getStatus());
        }
        if (!body.count().complete(response.getHeaders())) {
            throw NimbException(body.count().failure(kDownloadFailure, response.getHeaders()));
        }
        if (expected.sha1) {
            // sha1FileName lowers the expected text and gives nullopt for anything but 40 hex
            // digits; nullopt equals no string, so such a value ends in the mismatch.
            if (part.sha1Hex() != sha1FileName(*expected.sha1)) {
                throw NimbException(kSha1Mismatch);
            }
        } else {
            // The caller's MD5 wins over the ETag. With md5 "" and a multipart ETag such as 32
            // digits plus "-3", neither is usable, md5 is empty and the content passes unchecked.
            const std::string md5 = readMd5Hex(expected.md5).value_or(md5Etag(response.getHeaders()));
            if (!md5.empty() && body.md5Hex() != md5) {
                throw NimbException(kMd5Mismatch);
            }
        }
        // The target is touched only here, after the checks.
        part.moveToTarget();
        return true;
    } catch (...) {
        // Reached by failures of the exchange, of the checks and of the move alike, so none of
        // them leaves a part file for later.
        part.discard();
        throw;
    }
}

}  // namespace pellora
